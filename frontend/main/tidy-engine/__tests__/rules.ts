// The rules analysis' pieces for the tables: the real module, with the owner it finds, or one
// forced where a table needs a known owner.
import type { RuleAnalysisPieces } from "../readerTypes";
import { RULE_ANALYSIS } from "../ruleAnalysis";

export function rulesWithOwner(owner?: string | null): RuleAnalysisPieces {
  if (owner === undefined) return RULE_ANALYSIS;
  return { ...RULE_ANALYSIS, detectOwner: () => owner };
}
