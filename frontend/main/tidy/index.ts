// What other areas use of Tidy: the rule model and its helpers, the history and the file helpers.
// The page, which the root composes, is imported by the root alone, so the script run at start
// leaves it out.
export { type TidyTemplate, type TidyHistoryEntry, type TidyHistoryFile, type TidyRule, type KnownDirs } from "./types";
export { ensureDir, moveToFreeName, uniqueTargetPath, fileExtension, isIgnoredFile, samePath, getKnownDirs, baseName } from "./files";
export { HISTORY_EVENT, readHistoryEntry, saveTidyHistory, writeTidyHistory, withoutRestoredFiles, loadTidyHistory } from "./history";
export { createHistoryRecorder } from "./recorder";
export { MOVE_SLICE, moveListed, moveSliceRecorded, type ListedMove, type MoveOutcome } from "./moveList";
export { settleInterruptedRuns } from "./interrupted";
export { moveBack } from "./undo";
export { TIDY_KEYS, emptyMap, parseJsonOr } from "./stores";
export {
  splitFolderPath,
  chooseFolderRule,
  isOthersRule,
  othersFolderName,
  ruleExtensionSet,
  ruleFolderName,
  ruleFolderPath,
  rulesDeepestFirst,
} from "./rules";
export { dateFolderSegments, getFileDate } from "./dates";
export { HistoryPanel } from "./HistoryPanel";
export { FAMILY_ORDER, type FamilyId, EXTENSION_FAMILIES, FAMILY_LABELS } from "./families";
