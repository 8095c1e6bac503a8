// A recursive view of a folder tree with expansion, selection, delete and inline rename.
// Rows work from the keyboard too: arrows move and open or close, Enter or Space selects, F2 renames.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { ChevronDown, ChevronRight, Folder, Pencil } from "lucide-react";
import { mergeClassNames, useLocale } from "../../appShell";
import type { FolderNode } from "../shared/folderNode";
import { DeleteButton } from "./DeleteButton";

export interface FolderTreeProps {
  folders: readonly FolderNode[];
  selectedId?: string | null;
  onSelect: (id: string) => void;
  onDelete?: (id: string) => void;
  onRename?: (id: string, name: string) => void;
  /** A folder to open in rename mode as soon as it is shown (a folder just added); `onEditStarted` follows. */
  editId?: string | null;
  onEditStarted?: () => void;
  level?: number;
}

function withChildrenIds(nodes: readonly FolderNode[], into = new Set<string>()): Set<string> {
  for (const node of nodes) {
    if (node.children && node.children.length > 0) {
      into.add(node.id);
      withChildrenIds(node.children, into);
    }
  }
  return into;
}

/** The name to hand on when a rename is committed, or null when nothing should change. */
export function renameResult(current: string, typed: string): string | null {
  const trimmed = typed.trim();
  return trimmed !== "" && typed !== current ? trimmed : null;
}

/** The rows of the whole tree that are shown, in reading order. */
function shownRows(from: HTMLElement): HTMLElement[] {
  const tree = from.closest("[role='tree']");
  return tree ? [...tree.querySelectorAll<HTMLElement>("[role='treeitem']")] : [];
}

function focusRow(row: Element | null | undefined): void {
  if (row instanceof HTMLElement) row.focus();
}

export function FolderTree({ folders, selectedId, onSelect, onDelete, onRename, editId, onEditStarted, level = 0 }: FolderTreeProps) {
  const { t } = useLocale();
  // A new list opens every node with children again, also ones the user had closed.
  const initial = useMemo(() => withChildrenIds(folders), [folders]);
  const [expansion, setExpansion] = useState({ source: folders, open: initial });
  const open = expansion.source === folders ? expansion.open : initial;
  if (expansion.source !== folders) setExpansion({ source: folders, open: initial });

  const [editing, setEditingState] = useState<{ id: string; text: string } | null>(null);
  // Kept in step synchronously: the field's blur may fire after Enter or Escape already ended the edit.
  const editingRef = useRef<{ id: string; text: string } | null>(null);
  const setEditing = (value: { id: string; text: string } | null) => {
    editingRef.current = value;
    setEditingState(value);
  };

  useEffect(() => {
    const node = editId && onRename ? folders.find((n) => n.id === editId) : undefined;
    if (!node) return;
    setEditing({ id: node.id, text: node.name });
    onEditStarted?.();
    // Only a new request starts an edit.
  }, [editId]);

  const toggle = (id: string) => {
    const next = new Set(open);
    if (next.has(id)) next.delete(id);
    else next.add(id);
    setExpansion({ source: folders, open: next });
  };

  const commit = (node: FolderNode) => {
    const current = editingRef.current;
    if (!current || current.id !== node.id) return;
    const name = renameResult(node.name, current.text);
    setEditing(null);
    if (name !== null) onRename?.(node.id, name);
  };

  const onRowKey = (event: KeyboardEvent<HTMLLIElement>, node: FolderNode, hasChildren: boolean, isOpen: boolean) => {
    // Keys typed in the rename field or on a row's buttons are theirs.
    if (event.target !== event.currentTarget) return;
    const row = event.currentTarget;
    const rows = () => shownRows(row);
    switch (event.key) {
      case "Enter":
      case " ":
        onSelect(node.id);
        break;
      case "ArrowDown":
        focusRow(rows()[rows().indexOf(row) + 1]);
        break;
      case "ArrowUp":
        focusRow(rows()[rows().indexOf(row) - 1]);
        break;
      case "Home":
        focusRow(rows()[0]);
        break;
      case "End":
        focusRow(rows().at(-1));
        break;
      case "ArrowRight":
        if (hasChildren && !isOpen) toggle(node.id);
        else if (isOpen) focusRow(row.querySelector("[role='treeitem']"));
        else return;
        break;
      case "ArrowLeft":
        if (isOpen) toggle(node.id);
        else focusRow(row.parentElement?.closest("[role='treeitem']"));
        break;
      case "F2":
        if (!onRename) return;
        setEditing({ id: node.id, text: node.name });
        break;
      default:
        return;
    }
    event.preventDefault();
  };

  return (
    <ul role={level === 0 ? "tree" : "group"} className="flex flex-col gap-0.5">
      {folders.map((node) => {
        const hasChildren = !!node.children && node.children.length > 0;
        const isOpen = hasChildren && open.has(node.id);
        const selected = selectedId === node.id;
        const isEditing = editing?.id === node.id;
        return (
          <li
            key={node.id}
            role="treeitem"
            aria-label={node.name}
            aria-selected={selected}
            aria-expanded={hasChildren ? isOpen : undefined}
            tabIndex={0}
            onKeyDown={(event) => onRowKey(event, node, hasChildren, isOpen)}
            className="outline-none"
          >
            <div
              onClick={() => onSelect(node.id)}
              className={mergeClassNames(
                "group flex cursor-pointer items-center gap-1.5 rounded-lg border border-transparent px-2 py-1.5 sm:px-3 hover:bg-secondary",
                "[li:focus-visible>&]:ring-2 [li:focus-visible>&]:ring-ring/40",
                selected && "border-primary/30 bg-primary/10",
              )}
            >
              {hasChildren ? (
                <button
                  type="button"
                  aria-label={node.name}
                  tabIndex={-1}
                  onClick={(event) => {
                    event.stopPropagation();
                    toggle(node.id);
                  }}
                  className="flex h-4 w-4 shrink-0 items-center justify-center text-muted-foreground"
                >
                  {isOpen ? <ChevronDown size={14} aria-hidden="true" /> : <ChevronRight size={14} aria-hidden="true" />}
                </button>
              ) : (
                <span className="h-4 w-4 shrink-0" aria-hidden="true" />
              )}
              <Folder size={16} className="shrink-0 text-muted-foreground" aria-hidden="true" />
              {isEditing ? (
                <input
                  autoFocus
                  value={editing.text}
                  // The whole name is selected: what the user types replaces it.
                  onFocus={(event) => event.currentTarget.select()}
                  onClick={(event) => event.stopPropagation()}
                  onChange={(event) => setEditing({ id: node.id, text: event.target.value })}
                  onKeyDown={(event) => {
                    if (event.key === "Enter") commit(node);
                    else if (event.key === "Escape") {
                      // Ends the rename only, not the dialog around the tree.
                      event.preventDefault();
                      setEditing(null);
                    }
                  }}
                  onBlur={() => commit(node)}
                  className="h-6 min-w-0 flex-1 rounded-md border border-primary/50 bg-card px-1.5 text-sm text-foreground focus:outline-none"
                />
              ) : (
                <span
                  className="min-w-0 flex-1 truncate text-sm text-foreground"
                  onDoubleClick={
                    onRename
                      ? (event) => {
                          event.stopPropagation();
                          setEditing({ id: node.id, text: node.name });
                        }
                      : undefined
                  }
                >
                  {node.name}
                </span>
              )}
              <span className="flex shrink-0 items-center gap-0.5 opacity-0 transition-opacity group-hover:opacity-100 focus-within:opacity-100">
                {onRename && !isEditing ? (
                  <button
                    type="button"
                    title={t("rename")}
                    aria-label={t("rename")}
                    onClick={(event) => {
                      event.stopPropagation();
                      setEditing({ id: node.id, text: node.name });
                    }}
                    className="rounded-md p-1.5 text-muted-foreground hover:bg-secondary-hover hover:text-foreground"
                  >
                    <Pencil size={14} aria-hidden="true" />
                  </button>
                ) : null}
                {onDelete ? (
                  <DeleteButton
                    size="sm"
                    title={t("delete")}
                    onClick={(event) => {
                      event.stopPropagation();
                      onDelete(node.id);
                    }}
                  />
                ) : null}
              </span>
            </div>
            {isOpen && node.children ? (
              <div className="pl-6">
                <FolderTree
                  folders={node.children}
                  selectedId={selectedId}
                  onSelect={onSelect}
                  onDelete={onDelete}
                  onRename={onRename}
                  editId={editId}
                  onEditStarted={onEditStarted}
                  level={level + 1}
                />
              </div>
            ) : null}
          </li>
        );
      })}
    </ul>
  );
}
