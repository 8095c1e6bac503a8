// TEST DOUBLE of the rules analysis' pieces (owner, name matching, design-kind folders): it
// answers only the few cases these tables need, and is replaced by the real module once that
// lands. The generic-name test is already the real one.
import { isGenericDocumentName } from "../../analysis/facts";
import type { DocumentFacts, RuleAnalysisPieces } from "../readerTypes";
import { fold } from "../names";

const tokens = (name: string) => fold(name).split(/[^a-z0-9]+/).filter((w) => w.length > 0).sort().join(" ");

export function rulesDouble(owner: string | null = null): RuleAnalysisPieces {
  return {
    namesMatch: (a, b) => !!a && !!b && tokens(a) !== "" && tokens(a) === tokens(b),
    detectOwner: () => owner,
    applyOwner: (facts: DocumentFacts) => facts,
    isGenericDocumentName,
    DESIGN_KIND_FOLDERS: {
      brand: { fr: "Chartes graphiques", en: "Brand guidelines" },
      logo: { fr: "Logos et identités", en: "Logos and identities" },
      type: { fr: "Typographie", en: "Typography" },
    },
  };
}
