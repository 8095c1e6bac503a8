// What the browser tests call of the auto-sort module, loaded into a host page.
export * from "../../frontend/main/autosort";
export { changeLanguage } from "../../frontend/appShell";
export { loadLibrary } from "../../frontend/main/library/store";
export { AutoSortRuntime } from "../../frontend/main/autosort/runtime";
