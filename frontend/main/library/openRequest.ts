// A request to open the documents panel on a tab. The Tidy page takes a pending one when it
// mounts and follows the event afterwards; no control raises it yet.
export type DocumentsTab = "search" | "deadlines" | "bundles" | "keep";
export const DOCUMENTS_OPEN_EVENT = "vantry:documents-open";

let pending: DocumentsTab | null = null;

export function requestOpenDocuments(tab: DocumentsTab): void {
  pending = tab;
  window.dispatchEvent(new CustomEvent<DocumentsTab>(DOCUMENTS_OPEN_EVENT, { detail: tab }));
}

export function takeDocumentsOpenRequest(): DocumentsTab | null {
  const tab = pending;
  pending = null;
  return tab;
}
