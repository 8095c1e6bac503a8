// What the browser tests use of the documents library: its store and the panel, mounted over
// the page as the Tidy page would show it.
import { useState } from "react";
import { createRoot, type Root } from "react-dom/client";
import { flushSync } from "react-dom";
import { changeLanguage, translate, type Language } from "../../frontend/appShell";
import { DocumentsPanel } from "../../frontend/main/library/DocumentsPanel";
import { DOCUMENTS_OPEN_EVENT, requestOpenDocuments, takeDocumentsOpenRequest, type DocumentsTab } from "../../frontend/main/library/openRequest";
import { useReminderBadgeCount } from "../../frontend/main/library/deadlines";

export { saveLibrary, loadLibrary } from "../../frontend/main/library/store";
export { requestOpenDocuments };

export const toasts: { message: string; kind: string }[] = [];
export const badge = { count: -1 };
let root: Root | null = null;

function Host({ lang }: { lang: Language }) {
  const [tab, setTab] = useState<DocumentsTab | null>(() => takeDocumentsOpenRequest());
  badge.count = useReminderBadgeCount();
  useState(() =>
    window.addEventListener(DOCUMENTS_OPEN_EVENT, (e) => {
      takeDocumentsOpenRequest();
      setTab(((e as CustomEvent<DocumentsTab>).detail || "deadlines") as DocumentsTab);
    }),
  );
  if (!tab) return <p data-testid="badge">{badge.count}</p>;
  return (
    <div className="h-full bg-background" data-testid="documents">
      <DocumentsPanel
        t={(k, p) => translate(lang, k, p)}
        lang={lang}
        initialTab={tab}
        onStartAI={() => undefined}
        onClose={() => setTab(null)}
        showToast={(message, kind) => toasts.push({ message, kind })}
      />
    </div>
  );
}

export function mount(lang: Language): void {
  changeLanguage(lang);
  root?.unmount();
  // Outside the page's own root, over everything, whatever the page's layout does.
  const element = document.createElement("div");
  element.style.cssText = "position:fixed;left:0;top:40px;right:0;bottom:0;z-index:40;overflow:auto";
  document.documentElement.appendChild(element);
  root = createRoot(element);
  flushSync(() => root!.render(<Host lang={lang} />));
}
