// The main window's one engine, with the real hashing command and file reading. No document
// reader exists yet, so its analyses read no contents.
import { TidyEngine } from "./engine";

export const tidyEngine = new TidyEngine();
