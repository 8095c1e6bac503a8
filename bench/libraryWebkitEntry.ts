// Runs the library search figures inside a web view and reports them in the page title, where
// the script that started the web view reads them.
import { librarySearchFigures } from "./librarySearchFigures";

setTimeout(() => {
  document.title = `vantry-bench: ${librarySearchFigures().join(" | ")}`;
}, 100);
