// The main window's one engine, with the real hashing command, file reading and the rules
// analysis' pieces. No document reader exists yet, so its analyses read no contents.
import { DESIGN_KIND_FOLDERS } from "../analysis/designKind";
import { isGenericDocumentName } from "../analysis/facts";
import { namesMatch } from "../analysis/names";
import { applyOwner, detectOwner } from "../analysis/owner";
import { TidyEngine } from "./engine";

export const tidyEngine = new TidyEngine({
  rules: { namesMatch, detectOwner, applyOwner, isGenericDocumentName, DESIGN_KIND_FOLDERS },
});
