// What other areas use of the library: recording moves and renames, the reminder count, the
// documents panel and its open request.
export { recordLibraryMoves, renameLibraryPaths, type LibraryMove } from "./store";
export { useReminderBadgeCount } from "./deadlines";
export { DocumentsPanel } from "./DocumentsPanel";
export { DOCUMENTS_OPEN_EVENT, takeDocumentsOpenRequest, type DocumentsTab } from "./openRequest";
