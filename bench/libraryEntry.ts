// The library functions the Chromium benchmark loads into a host page.
export { searchLibrary } from "../frontend/main/library/search";
export { libraryFacts, saveLibrary, recordLibraryMoves } from "../frontend/main/library/store";
export { generatedDocs, measureQueries } from "./libraryDocs";
