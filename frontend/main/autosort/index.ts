// The auto-sort front-end: configuration and review stores, the Tidy page's menu and offer,
// the planner and the mover with its undo, the placement of documents into client folders and
// the review dialog.
export * from "./config";
export * from "./reviewQueue";
export { AutoSortModeMenu, type AutoSortModeMenuProps } from "./AutoSortModeMenu";
export { AutoSortOfferDialog, type AutoSortOfferDialogProps } from "./AutoSortOfferDialog";
export { useAutoSortOffer, type OfferTarget } from "./useAutoSortOffer";
export { isAutoSortRuntimeStarted, useAutoSortRuntimeStarted } from "./runtime";
export { planRuleMoves, planFolderMoves, destinationLayout, type PlannedMove, type ZoneFile } from "./planner";
export { applyAutoSortMoves, undoAutoSortRun } from "./mover";
export { ignoreWatchedPaths, isIgnoredPath } from "../shared/ignored";
export { classifyBatch, placeDocuments, sortReviewedFile } from "./placement";
export { placeDocument } from "./placeDocument";
export { reconcileAICheck } from "./aiCheck";
export { ReviewDialog } from "./ReviewDialog";
