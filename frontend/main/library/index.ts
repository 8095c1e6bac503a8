// What other areas use of the library: recording moves and renames, the reminder count and the
// documents panel's open request. The panel itself, with the search and the analysis it pulls in,
// is the root's to import, so the script run at start leaves it out.
export { recordLibraryMoves, renameLibraryPaths, type LibraryMove } from "./store";
export { useReminderBadgeCount } from "./deadlines";
export { type DocumentsPanelProps } from "./DocumentsPanel";
export { DOCUMENTS_OPEN_EVENT, takeDocumentsOpenRequest, type DocumentsTab } from "./openRequest";
