// The main window's one engine, with the real hashing command, file reading and the rules
// analysis' pieces. No document reader exists yet, so its analyses read no contents.
import { TidyEngine } from "./engine";
import { RULE_ANALYSIS } from "./ruleAnalysis";

export const tidyEngine = new TidyEngine({ rules: RULE_ANALYSIS });
