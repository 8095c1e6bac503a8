// The proposals the engine hands to the Tidy page for review.

export type ProposalId = "simple" | "harmonized" | "advanced";
export type ReviewFlag = "unread" | "unsure" | "unknown_type";

export interface TidyAction {
  type: "create_folder" | "move_file" | "move_folder";
  /** create_folder: the target root; moves: the item's current full path. */
  from: string;
  /** The created folder, or the item's destination including its (possibly new) name. */
  to: string;
  /** Moves: the item's current name. */
  fileName?: string;
  /** move_file: present only when the file gets a new name. */
  newName?: string;
  /** Moves: the top folder below the target root that receives the item. */
  category?: string;
  review?: ReviewFlag;
  topic?: string;
  /** Moves made by merging an existing folder: that folder's path. */
  mergeFrom?: string;
}

export interface TidyProposal {
  id: ProposalId;
  name: string;
  description: string;
  actions: TidyAction[];
  /** The folders the proposal creates, relative to the target root, in the order of their create actions. */
  folderStructure: string[];
}

export interface OrganizationContext {
  basePath: string;
  structureChoice: "new" | "detected" | "choose";
  referencePath?: string;
  referenceFolders?: string[];
  constraints?: unknown[];
}

export interface AnalysisResult {
  existingFolders: string[];
  structureDetected: boolean;
}

export interface AnalysisOptions {
  readContent?: boolean;
  isCancelled?: () => boolean;
  onContentProgress?: (done: number, total: number, remainingMs: number | null) => void;
  onImageProgress?: (done: number, total: number) => void;
  onExtractProgress?: (done: number, total: number) => void;
  onStartingAI?: () => void;
  onConsolidating?: () => void;
}
