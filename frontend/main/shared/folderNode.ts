/** One folder of a tree to create or display; absent and empty `children` both mean no sub-folders. */
export interface FolderNode {
  id: string;
  name: string;
  children?: FolderNode[];
}
