// The review list of a proposal: the rows to check first, then the groups, each row with its
// include box, its name (renamable) and its destination (movable).
import { useState } from "react";
import { ChevronDown, ChevronRight, Folder, Pencil, RotateCcw, TriangleAlert } from "lucide-react";
import { mergeClassNames, type TranslateFn } from "../../appShell";
import { commands } from "../../appShell/commands";
import { cleanUserFileName, groupProposalItems, REVIEW_REASON_KEYS, type ProposalItem } from "./review";
import { TriStateCheckbox } from "./ReviewParts";

type Rename = (path: string, name?: string | null) => void;
type Move = (path: string, destRel?: string) => void;

/** Opens the source; any failure falls back to showing it in the file manager, then stays silent. */
export async function openSource(item: Pick<ProposalItem, "fromPath" | "isDir">): Promise<void> {
  try {
    if (item.isDir) await commands.open_in_explorer(item.fromPath);
    else await commands.open_document(item.fromPath);
  } catch {
    await commands.open_in_explorer(item.fromPath).catch(() => undefined);
  }
}

/** What committing a typed name does: nothing, back to the original (null), follow the proposal (undefined), or the name. */
export function renameCommit(item: ProposalItem, typed: string): { change: false } | { change: true; name: string | null | undefined } {
  const clean = cleanUserFileName(typed, item.originalName);
  if (clean === null || clean === item.finalName) return { change: false };
  if (clean === item.originalName) return { change: true, name: null };
  if (clean === item.proposedName) return { change: true, name: undefined };
  return { change: true, name: clean };
}

export interface ProposalItemRowProps {
  item: ProposalItem;
  t: TranslateFn;
  disabled?: boolean;
  showReason?: boolean;
  folders: readonly string[];
  onToggleExcluded: (paths: string[], excluded: boolean) => void;
  onRename: Rename;
  onMove: Move;
}

export function ProposalItemRow({ item, t, disabled, showReason, folders, onToggleExcluded, onRename, onMove }: ProposalItemRowProps) {
  const [editing, setEditing] = useState(false);
  const [typed, setTyped] = useState(item.finalName);
  const reason = item.review ? t(REVIEW_REASON_KEYS[item.review]) : null;
  const choices = folders.includes(item.destRel) ? folders : [item.destRel, ...folders];
  const commit = () => {
    setEditing(false);
    const r = renameCommit(item, typed);
    if (r.change) onRename(item.fromPath, r.name);
  };
  return (
    <div className={mergeClassNames("flex items-start gap-2.5 rounded-lg px-2 py-1.5", item.excluded && "opacity-50")} data-row={item.fromPath}>
      <input
        type="checkbox"
        className="mt-1"
        title={t("rvIncludeFile")}
        aria-label={t("rvIncludeFile")}
        checked={!item.excluded}
        disabled={disabled}
        onChange={(e) => onToggleExcluded([item.fromPath], !e.target.checked)}
      />
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        <div className="flex min-w-0 items-center gap-1.5">
          {editing ? (
            <input
              autoFocus
              className="h-7 min-w-0 flex-1 rounded border border-border bg-card px-2 text-sm"
              value={typed}
              onChange={(e) => setTyped(e.target.value)}
              onBlur={commit}
              onKeyDown={(e) => {
                if (e.key === "Enter") commit();
                if (e.key === "Escape") {
                  setTyped(item.finalName);
                  setEditing(false);
                }
              }}
            />
          ) : (
            <button
              type="button"
              className={mergeClassNames("min-w-0 truncate text-left text-sm", item.excluded && "line-through")}
              title={`${item.topic ? `${t("rvTopic", { topic: item.topic })}\n` : ""}${t("rvOpenFile")}`}
              onClick={() => void openSource(item)}
            >
              {item.isDir ? <Folder size={13} className="mr-1 inline" aria-hidden="true" /> : null}
              {item.originalName}
              {item.finalName !== item.originalName ? <span className="text-cta"> → {item.finalName}</span> : null}
            </button>
          )}
          {!item.isDir && !item.excluded && !editing ? (
            <>
              {item.edited ? (
                <button type="button" title={t("rvResetName")} aria-label={t("rvResetName")} disabled={disabled} onClick={() => onRename(item.fromPath, undefined)}>
                  <RotateCcw size={12} aria-hidden="true" />
                </button>
              ) : null}
              <button
                type="button"
                title={t("rvEditName")}
                aria-label={t("rvEditName")}
                disabled={disabled}
                onClick={() => {
                  setTyped(item.finalName);
                  setEditing(true);
                }}
              >
                <Pencil size={12} aria-hidden="true" />
              </button>
            </>
          ) : null}
          {reason && !showReason ? (
            <span title={reason} className="shrink-0 rounded-full bg-warning/15 px-1.5 py-px text-2xs text-warning">
              {t("rvReviewBadge")}
            </span>
          ) : null}
        </div>
        <div className="flex flex-wrap items-center gap-1.5 text-xs text-muted-foreground">
          <Folder size={12} aria-hidden="true" />
          {item.isDir || item.excluded ? (
            <span>{item.destRel || t("rvRoot")}</span>
          ) : (
            <>
              <select
                title={t("rvMoveTitle")}
                aria-label={t("rvMoveTitle")}
                disabled={disabled}
                value={item.destRel}
                onChange={(e) => onMove(item.fromPath, e.target.value)}
                className={mergeClassNames("h-6 rounded border border-border bg-card px-1 text-xs text-foreground", item.movedByUser && "border-cta text-cta")}
              >
                {choices.map((f) => (
                  <option key={f} value={f}>
                    {f || t("rvRoot")}
                  </option>
                ))}
              </select>
              {item.movedByUser && !disabled ? (
                <button type="button" title={t("rvMoveReset")} aria-label={t("rvMoveReset")} onClick={() => onMove(item.fromPath, undefined)}>
                  <RotateCcw size={12} aria-hidden="true" />
                </button>
              ) : null}
            </>
          )}
          {item.mergeFromName ? <span>{t("rvFromFolder", { name: item.mergeFromName })}</span> : null}
        </div>
        {reason && showReason ? <p className="text-xs text-warning">{reason}</p> : null}
      </div>
    </div>
  );
}

export interface ProposalItemListProps {
  items: readonly ProposalItem[];
  t: TranslateFn;
  disabled?: boolean;
  keepNameExts: ReadonlySet<string>;
  onToggleExcluded: (paths: string[], excluded: boolean) => void;
  onRename: Rename;
  onMove: Move;
  onToggleKeepExt: (ext: string) => void;
}

export function ProposalItemList(p: ProposalItemListProps) {
  const { items, t } = p;
  const groups = groupProposalItems(items);
  const [open, setOpen] = useState<Record<string, boolean>>(() => Object.fromEntries(groups.map((g) => [g.id, groups.length <= 2])));
  const [reviewOpen, setReviewOpen] = useState(true);
  if (items.length === 0) return <p className="text-sm text-muted-foreground">{t("rvEmpty")}</p>;
  const folders = [...new Set(items.filter((i) => !i.isDir).map((i) => i.destRel))].sort();
  const toReview = items.filter((i) => i.review);
  const row = (item: ProposalItem, showReason = false) => (
    <ProposalItemRow key={item.fromPath} item={item} t={t} disabled={p.disabled} showReason={showReason} folders={folders} onToggleExcluded={p.onToggleExcluded} onRename={p.onRename} onMove={p.onMove} />
  );
  return (
    <div className="flex flex-col gap-2">
      {toReview.length > 0 ? (
        <div className="rounded-xl border border-warning/40 bg-warning/5 p-2">
          <button type="button" aria-expanded={reviewOpen} onClick={() => setReviewOpen((o) => !o)} className="flex items-center gap-1.5 text-sm font-medium text-warning">
            <TriangleAlert size={14} aria-hidden="true" />
            {t("rvReviewTitle", { n: toReview.length })}
          </button>
          {reviewOpen ? (
            <>
              <p className="px-1 text-xs text-muted-foreground">{t("rvReviewHint")}</p>
              {toReview.map((i) => row(i, true))}
            </>
          ) : null}
        </div>
      ) : null}
      {groups.map((group) => {
        const included = group.items.filter((i) => !i.excluded);
        const renamed = included.filter((i) => i.renamed).length;
        const excluded = group.items.length - included.length;
        const isOpen = open[group.id] ?? groups.length <= 2;
        const toggle = () => setOpen((o) => ({ ...o, [group.id]: !isOpen }));
        const extCounts = new Map<string, number>();
        for (const i of group.items) if (i.ext && i.proposedName !== i.originalName) extCounts.set(i.ext, (extCounts.get(i.ext) ?? 0) + 1);
        return (
          <div key={group.id || "(root)"} className="rounded-xl border border-border" data-group={group.id}>
            <div
              role="button"
              tabIndex={0}
              aria-expanded={isOpen}
              onClick={toggle}
              onKeyDown={(e) => (e.key === "Enter" || e.key === " ") && (e.preventDefault(), toggle())}
              className="flex cursor-pointer items-center gap-2 px-3 py-2"
            >
              {isOpen ? <ChevronDown size={14} aria-hidden="true" /> : <ChevronRight size={14} aria-hidden="true" />}
              <Folder size={14} className="text-mode-sort" aria-hidden="true" />
              <span className="text-sm font-medium">{group.id || t("rvRoot")}</span>
              <span className="flex-1 text-xs text-muted-foreground">
                {t("rvGroupCount", { n: included.length })}
                {renamed > 0 ? ` · ${t("rvGroupRenamed", { n: renamed })}` : ""}
                {excluded > 0 ? ` · ${t("rvGroupExcluded", { n: excluded })}` : ""}
              </span>
              <TriStateCheckbox
                title={t("rvIncludeGroup")}
                checked={included.length > 0}
                indeterminate={included.length > 0 && excluded > 0}
                disabled={p.disabled}
                onChange={(checked) => p.onToggleExcluded(group.items.map((i) => i.fromPath), !checked)}
              />
            </div>
            {isOpen ? (
              <div className="flex flex-col gap-1 border-t border-border px-2 py-2">
                {extCounts.size > 0 ? (
                  <div className="flex flex-wrap items-center gap-1.5 px-1 pb-1 text-xs text-muted-foreground">
                    {t("rvRenameLabel")}
                    {[...extCounts].sort((a, b) => b[1] - a[1]).map(([ext, n]) => {
                      const off = p.keepNameExts.has(ext);
                      return (
                        <button
                          key={ext}
                          type="button"
                          title={t(off ? "rvExtOff" : "rvExtOn", { ext: ext.toUpperCase() })}
                          aria-pressed={!off}
                          disabled={p.disabled}
                          onClick={() => p.onToggleKeepExt(ext)}
                          className={mergeClassNames("rounded-full border border-border px-2 py-0.5", off && "line-through opacity-60")}
                        >
                          {ext.toUpperCase()} ({n})
                        </button>
                      );
                    })}
                  </div>
                ) : null}
                {group.items.map((i) => row(i))}
              </div>
            ) : null}
          </div>
        );
      })}
    </div>
  );
}
