import { Check } from "lucide-react";
import { mergeClassNames } from "../../appShell";

/** Short reassurances, each after a check mark in the success colour. */
export function CheckedNotes({ notes, className }: { notes: readonly string[]; className?: string }) {
  return (
    <ul className={mergeClassNames("flex flex-col gap-1 text-muted-foreground", className)}>
      {notes.map((note) => (
        <li key={note} className="flex items-center gap-1.5">
          <Check size={12} className="text-success" aria-hidden="true" />
          {note}
        </li>
      ))}
    </ul>
  );
}
