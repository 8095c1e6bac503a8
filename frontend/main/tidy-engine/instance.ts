// The main window's one engine, with the real hashing command, file reading, the rules
// analysis' pieces and the document reader.
import { TidyEngine } from "./engine";
import { RULE_ANALYSIS } from "./ruleAnalysis";
import { DOCUMENT_READER } from "../ai/reading";

export const tidyEngine = new TidyEngine({ rules: RULE_ANALYSIS, reader: DOCUMENT_READER });
