// A read-only tree of a template's rule folders with their extension chips.
import { Folder, FolderOpen } from "lucide-react";
import { useLocale, type TranslateFn } from "../../appShell";
import { ruleFolderName, ruleFolderPath } from "./rules";
import type { TidyRule } from "./types";

const CHIPS_SHOWN = 6;

interface Node {
  key: string;
  name: string;
  rule?: TidyRule;
  children: Node[];
}

// Folder names are matched without letter case, as the disk would merge them; the first rule
// reaching a folder is the one it shows.
function buildRuleTree(rules: readonly TidyRule[], language: "fr" | "en", rootLabel: string): Node[] {
  const roots: Node[] = [];
  const byKey = new Map<string, Node>();
  for (const rule of rules) {
    const segments = rule.isOthers
      ? [ruleFolderName(rule, language) || rootLabel]
      : ruleFolderPath(rule, rules, language);
    if (segments.length === 0) segments.push(rootLabel);
    let level = roots;
    let key = "";
    let node: Node | undefined;
    for (const segment of segments) {
      key += "/" + segment.toLowerCase();
      node = byKey.get(key);
      if (!node) {
        node = { key, name: segment, children: [] };
        byKey.set(key, node);
        level.push(node);
      }
      level = node.children;
    }
    if (node && !node.rule) node.rule = rule;
  }
  return roots;
}

function NodeSummary({ node, t }: { node: Node; t: TranslateFn }) {
  const muted = "text-2xs text-muted-foreground";
  const { rule } = node;
  if (!rule) {
    const n = node.children.length;
    return <span className={muted}>{t(n === 1 ? "createSumSubOne" : "createSumSubMany", { n })}</span>;
  }
  if (rule.isOthers) return <span className={muted}>{t("rgAllOtherFiles")}</span>;
  if (rule.extensions.length === 0) return <span className={muted}>{t("rgNoExtensions")}</span>;
  const chip = "rounded-full bg-secondary px-1.5 py-px font-mono text-2xs text-muted-foreground";
  return (
    <>
      {rule.extensions.slice(0, CHIPS_SHOWN).map((ext) => (
        <span key={ext} className={chip}>
          .{ext}
        </span>
      ))}
      {rule.extensions.length > CHIPS_SHOWN ? (
        <span className={chip}>+{rule.extensions.length - CHIPS_SHOWN}</span>
      ) : null}
    </>
  );
}

export function RuleTreePreview({ rules }: { rules: readonly TidyRule[] }) {
  const { language, t } = useLocale();
  const render = (nodes: Node[], depth: number) =>
    nodes.map((node) => {
      const Icon = node.children.length > 0 ? FolderOpen : Folder;
      return (
        <li key={node.key} className="flex flex-col gap-1">
          <div className="flex items-center gap-1.5" style={{ paddingLeft: depth * 16 }}>
            <Icon size={14} className="shrink-0 text-mode-sort" aria-hidden="true" />
            <span className="text-sm font-medium text-foreground">{node.name}/</span>
            <span className="ml-auto flex flex-wrap justify-end gap-1">
              <NodeSummary node={node} t={t} />
            </span>
          </div>
          {node.children.length > 0 ? <ul className="flex flex-col gap-1">{render(node.children, depth + 1)}</ul> : null}
        </li>
      );
    });
  return <ul className="flex flex-col gap-1.5">{render(buildRuleTree(rules, language, t("rvRoot")), 0)}</ul>;
}
