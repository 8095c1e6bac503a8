// The library functions the Chromium benchmark loads into a host page.
export { libraryFacts, saveLibrary, recordLibraryMoves } from "../frontend/main/library/store";
export { generatedDocs } from "./libraryDocs";
export { librarySearchFigures } from "./librarySearchFigures";
