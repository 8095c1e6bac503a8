// A read-only tree of a template's rule folders with their extension chips.
import { Folder } from "lucide-react";
import { useLocale } from "../../appShell";
import { ruleFolderName, splitFolderPath } from "./rules";
import type { TidyRule } from "./types";

const CHIPS_SHOWN = 10;

interface Node {
  name: string;
  extensions: string[];
  children: Node[];
}

function buildTree(rules: readonly TidyRule[], language: "fr" | "en"): Node[] {
  const roots: Node[] = [];
  for (const rule of rules) {
    const segments = splitFolderPath(ruleFolderName(rule, language));
    if (segments.length === 0) segments.push(ruleFolderName(rule, language) || "…");
    let level = roots;
    let node: Node | undefined;
    for (const segment of segments) {
      node = level.find((n) => n.name === segment);
      if (!node) {
        node = { name: segment, extensions: [], children: [] };
        level.push(node);
      }
      level = node.children;
    }
    node!.extensions.push(...rule.extensions);
  }
  return roots;
}

export function RuleTreePreview({ rules }: { rules: readonly TidyRule[] }) {
  const { language } = useLocale();
  const render = (nodes: Node[], depth: number) =>
    nodes.map((node) => (
      <li key={node.name} className="flex flex-col gap-1">
        <div className="flex flex-wrap items-center gap-1.5" style={{ paddingLeft: depth * 16 }}>
          <Folder size={14} className="shrink-0 text-mode-sort" aria-hidden="true" />
          <span className="text-sm font-medium text-foreground">{node.name}</span>
          {node.extensions.slice(0, CHIPS_SHOWN).map((ext) => (
            <span key={ext} className="rounded-full bg-secondary px-1.5 py-px font-mono text-2xs text-muted-foreground">
              .{ext}
            </span>
          ))}
          {node.extensions.length > CHIPS_SHOWN ? (
            <span className="text-2xs text-muted-foreground">+{node.extensions.length - CHIPS_SHOWN}</span>
          ) : null}
        </div>
        {node.children.length > 0 ? <ul className="flex flex-col gap-1">{render(node.children, depth + 1)}</ul> : null}
      </li>
    ));
  return <ul className="flex flex-col gap-1.5">{render(buildTree(rules, language), 0)}</ul>;
}
