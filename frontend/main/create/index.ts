// What other areas use of Create: its records, the store's inject mode, the category icons and
// the folder tree operations.
export { type CreateCategory, type CreateTemplate, type StoredDate } from "./model";
export { type InjectMode } from "./store";
export { categoryIcon } from "./categoryIcons";
export { appendFolder, deleteFolder, findFolder, renameFolder } from "./treeOps";
