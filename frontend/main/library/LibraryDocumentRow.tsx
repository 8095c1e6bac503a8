// One document line of the documents panel.
import type { ReactNode } from "react";
import { FileText } from "lucide-react";
import { mergeClassNames, type TranslateFn } from "../../appShell";
import { parentPath } from "../../appShell/paths";
import { shortenHomePath } from "../shared/paths";
import { formatDocDate, retentionLabel } from "./retention";
import type { LibraryDocument } from "./store";

export interface LibraryDocumentRowProps {
  doc: LibraryDocument;
  t: TranslateFn;
  lang: "fr" | "en";
  missing: boolean;
  note?: ReactNode;
  onShow: (doc: LibraryDocument) => void;
  onForget: (doc: LibraryDocument) => void;
}

export function LibraryDocumentRow({ doc, t, lang, missing, note, onShow, onForget }: LibraryDocumentRowProps) {
  const f = doc.facts;
  const facts = [f.typeLabel, f.person ?? f.issuer, formatDocDate(f.date, lang)].filter(Boolean).join(" · ");
  const keep = retentionLabel(doc, t);
  return (
    <li data-testid="library-row" className={mergeClassNames("flex items-start gap-3 rounded-lg px-2 py-2 hover:bg-secondary/60", missing && "opacity-60")}>
      <FileText size={16} aria-hidden="true" className="mt-0.5 shrink-0 text-muted-foreground" />
      <div className="min-w-0 flex-1">
        <p className="truncate text-[13px] font-medium text-foreground">{doc.name}</p>
        {facts ? <p className="truncate text-xs text-muted-foreground">{facts}</p> : null}
        <p className="flex flex-wrap items-center gap-x-2 text-2xs text-subtle">
          <span className="truncate">{shortenHomePath(parentPath(doc.path))}</span>
          {keep ? <span>{keep}</span> : null}
          {note}
        </p>
        {missing ? (
          <p className="mt-0.5 text-xs text-warning">
            {t("docMissing")}{" "}
            <button type="button" onClick={() => onForget(doc)} className="font-medium underline">
              {t("docForget")}
            </button>
          </p>
        ) : null}
      </div>
      {!missing ? (
        <button type="button" onClick={() => onShow(doc)} className="shrink-0 rounded-md px-2 py-1 text-xs font-medium text-primary hover:bg-secondary">
          {t("docShow")}
        </button>
      ) : null}
    </li>
  );
}
