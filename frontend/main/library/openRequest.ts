// A request to open the documents panel on a tab. Nothing in the program raises it yet; the
// Tidy page takes it when it mounts and follows the event afterwards.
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
