// The Create history at the bottom of the Create page: open a project, send it to the trash,
// rename or remove its line. Follows the store, so new and undone projects show at once.
import { useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore, type MouseEvent } from "react";
import { ExternalLink, Folder, FolderOpen, Pencil } from "lucide-react";
import { Button, mergeClassNames, useLocale, type TranslateFn } from "../../appShell";
import { commands } from "../../appShell/commands";
import { DeleteButton } from "../kit/DeleteButton";
import { Modal } from "../kit/Modal";
import { HistoryPanel } from "../tidy";
import { getCreateHistory, type CreateHistoryAction } from "./history";
import { errorText } from "./project";

type Pending = { kind: "remove" | "trash"; action: CreateHistoryAction } | null;

export function historyRowText(action: CreateHistoryAction, t: TranslateFn): string {
  switch (action.type) {
    case "open":
      return t("histOpened", { name: action.itemName });
    case "rename":
      return t("histRenamed", { from: action.metadata?.oldName ?? "", to: action.metadata?.newName ?? "" });
    case "delete":
      return t("histDeleted", { name: action.itemName });
    default:
      return t("histCreated", { name: action.itemName });
  }
}

function timeText(value: CreateHistoryAction["timestamp"], language: string): string {
  const date = value instanceof Date ? value : new Date(String(value));
  if (Number.isNaN(date.getTime())) return "";
  return date.toLocaleTimeString(language === "fr" ? "fr-FR" : "en-US", { hour: "2-digit", minute: "2-digit", second: "2-digit" });
}

async function openFolder(path: string): Promise<void> {
  try {
    await commands.open_in_explorer(path);
  } catch (error) {
    console.error("Erreur ouverture explorateur:", error);
  }
}

const subscribe = (listener: () => void) => getCreateHistory().subscribe(listener);
const snapshot = () => getCreateHistory().actions;

export function CreateHistoryPanel({ className }: { className?: string }) {
  const { t, language } = useLocale();
  const actions = useSyncExternalStore(subscribe, snapshot);
  const store = getCreateHistory();
  const [editing, setEditing] = useState<{ id: string; text: string } | null>(null);
  const [menu, setMenu] = useState<{ x: number; y: number; action: CreateHistoryAction } | null>(null);
  const [pending, setPending] = useState<Pending>(null);
  const [error, setError] = useState<string | null>(null);

  // The menu opens at the pointer but stays inside the window (the panel sits at its bottom).
  const menuBox = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const box = menuBox.current;
    if (!menu || !box) return;
    const { width, height } = box.getBoundingClientRect();
    const x = Math.max(8, Math.min(menu.x, window.innerWidth - width - 8));
    const y = menu.y + height + 8 > window.innerHeight ? Math.max(8, menu.y - height) : menu.y;
    box.style.left = `${x}px`;
    box.style.top = `${y}px`;
  }, [menu]);

  useEffect(() => {
    if (!menu) return;
    const close = () => setMenu(null);
    window.addEventListener("click", close);
    return () => window.removeEventListener("click", close);
  }, [menu]);

  const commitRename = (action: CreateHistoryAction) => {
    if (!editing || editing.id !== action.id) return;
    const text = editing.text;
    setEditing(null);
    if (text.trim() !== "" && text !== action.itemName) store.updateAction(action.id, { itemName: text });
  };

  const confirmPending = async () => {
    const current = pending;
    setPending(null);
    if (!current) return;
    if (current.kind === "remove") {
      store.deleteAction(current.action.id);
      return;
    }
    try {
      await commands.move_to_trash(current.action.itemPath);
      store.updateAction(current.action.id, { itemName: `${current.action.itemName} ${t("histDeletedSuffix")}`, type: "delete" });
    } catch (e) {
      setError(t("histDeleteError", { error: errorText(e) }));
    }
  };

  const openMenu = (event: MouseEvent, action: CreateHistoryAction) => {
    event.preventDefault();
    setMenu({ x: event.clientX, y: event.clientY, action });
  };

  return (
    <>
      <HistoryPanel count={actions.length} className={className}>
        {actions.length === 0 ? (
          <p className="px-2 py-3 text-center text-xs text-muted-foreground">{t("historyEmpty")}</p>
        ) : (
          <ul className="flex flex-col gap-1">
            {actions.map((action) => {
              const opens = action.type === "create" || action.type === "open";
              return (
                <li
                  key={action.id}
                  data-history-type={action.type}
                  onClick={() => opens && void openFolder(action.itemPath)}
                  onContextMenu={(e) => openMenu(e, action)}
                  className={mergeClassNames(
                    "group flex items-center gap-2 rounded-lg border border-border px-2.5 py-1.5 hover:bg-secondary",
                    opens && "cursor-pointer",
                  )}
                >
                  {action.type === "create" ? (
                    <Folder size={15} className="shrink-0 text-primary" aria-hidden="true" />
                  ) : action.type === "open" ? (
                    <FolderOpen size={15} className="shrink-0 text-primary" aria-hidden="true" />
                  ) : action.type === "rename" ? (
                    <Pencil size={15} className="shrink-0 text-muted-foreground" aria-hidden="true" />
                  ) : (
                    <DeleteButton variant="menu" />
                  )}
                  <div className="min-w-0 flex-1">
                    {editing?.id === action.id ? (
                      <input
                        autoFocus
                        value={editing.text}
                        aria-label={t("rename")}
                        onClick={(e) => e.stopPropagation()}
                        onChange={(e) => setEditing({ id: action.id, text: e.target.value })}
                        onKeyDown={(e) => {
                          if (e.key === "Enter") commitRename(action);
                          else if (e.key === "Escape") setEditing(null);
                        }}
                        onBlur={() => commitRename(action)}
                        className="h-6 w-full rounded-md border border-primary/50 bg-card px-1.5 text-xs text-foreground focus:outline-none"
                      />
                    ) : (
                      <p className="truncate text-xs text-foreground">{historyRowText(action, t)}</p>
                    )}
                    <p className="text-2xs text-muted-foreground">{timeText(action.timestamp, language)}</p>
                  </div>
                  <DeleteButton
                    size="sm"
                    title={t("delete")}
                    className="opacity-0 group-hover:opacity-100 focus-visible:opacity-100"
                    onClick={(e) => {
                      e.stopPropagation();
                      setPending({ kind: "remove", action });
                    }}
                  />
                </li>
              );
            })}
          </ul>
        )}
      </HistoryPanel>

      {menu ? (
        <div ref={menuBox} className="vantry-menu fixed z-[55] min-w-[180px]" style={{ left: menu.x, top: menu.y }} role="menu">
          <button type="button" role="menuitem" className="vantry-menu-item" onClick={() => void openFolder(menu.action.itemPath)}>
            <ExternalLink size={14} aria-hidden="true" />
            {t("fmOpenExplorer")}
          </button>
          {menu.action.type === "create" ? (
            <button
              type="button"
              role="menuitem"
              className="vantry-menu-item vantry-menu-item--destructive"
              onClick={() => setPending({ kind: "trash", action: menu.action })}
            >
              <DeleteButton variant="menu" />
              {t("histDeleteDisk")}
            </button>
          ) : null}
          <button
            type="button"
            role="menuitem"
            className="vantry-menu-item"
            onClick={() => setEditing({ id: menu.action.id, text: menu.action.itemName })}
          >
            <Pencil size={14} aria-hidden="true" />
            {t("rename")}
          </button>
        </div>
      ) : null}

      {pending ? (
        <Modal
          widthClass="max-w-sm"
          title={t(pending.kind === "remove" ? "histRemoveEntryTitle" : "histTrashTitle")}
          subtitle={pending.kind === "remove" ? t("histConfirmDeleteEntry") : t("histConfirmDeleteDisk", { name: pending.action.itemName })}
          onClose={() => setPending(null)}
          footer={
            <>
              <Button variant="outline" size="sm" onClick={() => setPending(null)}>
                {t("cancel")}
              </Button>
              <Button size="sm" variant={pending.kind === "trash" ? "destructive" : "default"} onClick={() => void confirmPending()}>
                {t(pending.kind === "remove" ? "delete" : "histTrashConfirm")}
              </Button>
            </>
          }
        />
      ) : null}

      {error !== null ? (
        <Modal
          widthClass="max-w-sm"
          title={t("errorCreation")}
          subtitle={error}
          onClose={() => setError(null)}
          footer={
            <Button size="sm" onClick={() => setError(null)}>
              {t("understood")}
            </Button>
          }
        />
      ) : null}
    </>
  );
}
