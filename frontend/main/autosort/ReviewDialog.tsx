// "Files to check": what auto-sort did not dare to place. The user picks the client of each file
// and sorts it, or leaves it where it is. Mounted once by the root; opened by its window event.
// The placement (and the document analysis behind it) is loaded when the dialog first needs it.
import { useCallback, useEffect, useState } from "react";
import { FileText, Loader2 } from "lucide-react";
import { Button, useLocale } from "../../appShell";
import { commands } from "../../appShell/commands";
import { Modal } from "../kit/Modal";
import { listClientFolders } from "./clientTree";
import { getAutoSortEntry } from "./config";
import {
  displayedReason,
  onReviewChange,
  readReviewQueue,
  reasonTextKey,
  removeReviewItem,
  REVIEW_OPEN_EVENT,
  type ReviewItem,
} from "./reviewQueue";

/** The client folders of a folder's auto-sort template, sorted for the list. */
async function clientNamesOf(categoryId: string): Promise<string[]> {
  const entry = getAutoSortEntry(categoryId);
  const { destinationRootOf } = await import("./placeDocument");
  const root = entry ? destinationRootOf(entry) : "";
  if (!root) return [];
  return (await listClientFolders(root)).sort((a, b) => a.localeCompare(b));
}

const without = (set: ReadonlySet<string>, id: string) => new Set([...set].filter((x) => x !== id));

export function ReviewDialog() {
  const { t } = useLocale();
  const [open, setOpen] = useState(false);
  const [items, setItems] = useState<ReviewItem[]>(readReviewQueue);
  const [clients, setClients] = useState<Record<string, string[]>>({});
  const [picked, setPicked] = useState<Record<string, string>>({});
  const [sorting, setSorting] = useState<ReadonlySet<string>>(new Set());
  const [failed, setFailed] = useState<ReadonlySet<string>>(new Set());

  useEffect(() => {
    const show = () => {
      setItems(readReviewQueue());
      setClients({});
      setOpen(true);
    };
    window.addEventListener(REVIEW_OPEN_EVENT, show);
    const stop = onReviewChange(() => setItems(readReviewQueue()));
    return () => {
      window.removeEventListener(REVIEW_OPEN_EVENT, show);
      stop();
    };
  }, []);

  useEffect(() => {
    if (open && items.length === 0) setOpen(false);
  }, [open, items.length]);

  // Each folder's client names, once per opening.
  useEffect(() => {
    if (!open) return;
    for (const categoryId of new Set(items.map((i) => i.categoryId))) {
      if (Object.hasOwn(clients, categoryId)) continue;
      setClients((known) => ({ ...known, [categoryId]: [] }));
      void clientNamesOf(categoryId)
        .catch(() => [])
        .then((names) => setClients((known) => ({ ...known, [categoryId]: names })));
    }
  }, [open, items, clients]);

  const clientOf = (item: ReviewItem): string => {
    if (Object.hasOwn(picked, item.id)) return picked[item.id];
    const names = clients[item.categoryId] ?? [];
    return item.suggestedClient && names.includes(item.suggestedClient) ? item.suggestedClient : "";
  };

  const markFailed = useCallback((id: string) => setFailed((f) => new Set(f).add(id)), []);

  const openFile = (item: ReviewItem) => {
    commands.open_in_explorer(item.path).catch(() => markFailed(item.id));
  };

  const sort = async (item: ReviewItem, client: string) => {
    const entry = getAutoSortEntry(item.categoryId);
    if (!entry || !client) return markFailed(item.id);
    setSorting((s) => new Set(s).add(item.id));
    setFailed((f) => without(f, item.id));
    try {
      const { sortReviewedFile } = await import("./placement");
      const run = await sortReviewedFile(item, entry, client);
      if (run) removeReviewItem(item.id);
      else markFailed(item.id);
    } catch (error) {
      console.error("[Rangement auto] Rangement du fichier à vérifier impossible :", item.path, error);
      markFailed(item.id);
    } finally {
      setSorting((s) => without(s, item.id));
    }
  };

  if (!open || items.length === 0) return null;
  const close = () => setOpen(false);

  return (
    <Modal
      title={t("reviewTitle")}
      subtitle={t("reviewSubtitle")}
      onClose={close}
      widthClass="max-w-[560px]"
      footer={
        <Button variant="outline" size="sm" onClick={close}>
          {t("close")}
        </Button>
      }
    >
      <ul className="flex flex-col gap-2" data-testid="review-list">
        {items.map((item) => {
          const reasonKey = reasonTextKey(displayedReason(item.reasons));
          const reason = reasonKey ? t(reasonKey) : (displayedReason(item.reasons) ?? "");
          const client = clientOf(item);
          const busy = sorting.has(item.id);
          return (
            <li key={item.id} className="flex flex-col gap-2 rounded-xl border border-border bg-background/60 px-3 py-2.5">
              <div className="flex min-w-0 items-center gap-2">
                <FileText size={16} className="shrink-0 text-muted-foreground" aria-hidden="true" />
                <span className="min-w-0 flex-1 truncate text-[13px] font-medium text-foreground" title={item.path}>
                  {item.fileName}
                </span>
                <button type="button" onClick={() => openFile(item)} className="shrink-0 text-xs font-medium text-primary hover:underline">
                  {t("reviewOpenFile")}
                </button>
              </div>
              <p className="text-xs text-muted-foreground">
                {reason}
                {failed.has(item.id) ? <span className="text-destructive"> · {t("reviewFailed")}</span> : null}
              </p>
              <div className="flex items-center gap-2">
                <select
                  aria-label={t("reviewPickClient")}
                  value={client}
                  onChange={(e) => setPicked((p) => ({ ...p, [item.id]: e.target.value }))}
                  className="h-8 min-w-0 flex-1 rounded-lg border border-border bg-card px-2 text-xs text-foreground"
                >
                  <option value="">{t("reviewPickClient")}</option>
                  {(clients[item.categoryId] ?? []).map((name) => (
                    <option key={name} value={name}>
                      {name}
                    </option>
                  ))}
                </select>
                <Button size="sm" disabled={!client || busy} onClick={() => void sort(item, client)}>
                  {busy ? <Loader2 size={12} className="animate-spin" aria-hidden="true" /> : null}
                  {t("reviewSort")}
                </Button>
                <Button variant="ghost" size="sm" onClick={() => removeReviewItem(item.id)}>
                  {t("reviewLeave")}
                </Button>
              </div>
            </li>
          );
        })}
      </ul>
    </Modal>
  );
}
