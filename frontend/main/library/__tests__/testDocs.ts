// A small library for tests: each document from its name and the facts a case needs.
import { libraryFacts, type LibraryDocument, type LibraryFacts } from "../store";

export function doc(name: string, facts: Partial<LibraryFacts> = {}, over: Partial<LibraryDocument> = {}): LibraryDocument {
  return { path: `/home/u/Documents/${name}`, name, addedAt: 0, facts: libraryFacts(facts), ...over };
}
