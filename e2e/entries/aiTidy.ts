// What the AI tidy benchmark calls of the Tidy module, loaded into a host page.
export { applyRows } from "../../frontend/main/tidy/aiApply";
export { buildProposalItems } from "../../frontend/main/tidy/review";
export { realTidyIo } from "../../frontend/main/tidy/tidyIo";
export { createHistoryHolder } from "../../frontend/main/tidy/historyHolder";
export { createHistoryRecorder } from "../../frontend/main/tidy/recorder";
export { learnedFolderPath, upsertLearnedFolder } from "../../frontend/main/tidy-engine/learned";
