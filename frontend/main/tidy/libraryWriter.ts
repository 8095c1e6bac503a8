// The documents library as the tidy runs see it: two writers that keep its paths up to date.
// The library fills them in when it loads; until then there is no library and nothing to keep.

export interface LibraryMoveRecord {
  from: string;
  to: string;
  facts: unknown;
  source: string;
}

export interface LibraryWriter {
  recordLibraryMoves(moves: LibraryMoveRecord[]): void;
  renameLibraryPaths(moves: { from: string; to: string }[]): void;
}

const none: LibraryWriter = { recordLibraryMoves: () => undefined, renameLibraryPaths: () => undefined };

export const libraryWriter: LibraryWriter = { ...none };

export function setLibraryWriter(writer: LibraryWriter | null): void {
  Object.assign(libraryWriter, writer ?? none);
}
