// The tidy engine: one instance for the main window, and the pieces other areas use.
export { TidyEngine, type TidyEngineServices } from "./engine";
export { tidyEngine } from "./instance";
export { sanitizeFolderName, sanitizeFolderTree } from "./folderNameCleaner";
export { DEFAULT_TIDY_OPTIONS, MONTH_NAMES, resolveTidyOptions, type TidyOptions, type DateFolders, type TidyProfile } from "./options";
export type { FileClassification, Level1Category } from "./classification";
export type { TidyAction, TidyProposal, OrganizationContext, AnalysisResult, AnalysisOptions, ReviewFlag, ProposalId } from "./records";
export type { DocumentFacts, ContentInfo, ReadingRequest, DocumentReader, RuleAnalysisPieces } from "./readerTypes";
export {
  loadLearnedFolders,
  saveLearnedFolders,
  forgetLearnedFolders,
  findLearnedFolder,
  upsertLearnedFolder,
  learnedFolderPath,
  LEARNED_STORAGE_KEY,
  type LearnedFolder,
} from "./learned";
export { domainSearchWords, businessArea, DOMAIN_FOLDERS, BUSINESS_AREA_FOLDERS } from "./domains";
export { documentTitle } from "./titles";
export { planDocumentFolders, folderMatchKey } from "./documentPlan";
export { OLDER_VERSIONS_FOLDER, versionKey, findOlderVersions } from "./versions";
