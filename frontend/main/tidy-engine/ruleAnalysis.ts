// The rules analysis' pieces that document folders and proposals use.
import { DESIGN_KIND_FOLDERS } from "../analysis/designKind";
import { isGenericDocumentName } from "../analysis/facts";
import { namesMatch } from "../analysis/names";
import { applyOwner, detectOwner } from "../analysis/owner";
import type { RuleAnalysisPieces } from "./readerTypes";

export const RULE_ANALYSIS: RuleAnalysisPieces = { namesMatch, detectOwner, applyOwner, isGenericDocumentName, DESIGN_KIND_FOLDERS };
