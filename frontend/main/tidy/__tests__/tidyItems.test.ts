import { describe, expect, it } from "vitest";
import { tidyItemsFromInventory } from "../../shared/tidyItems";
// An answer of the real scan (paths made relative to /zone; one name not valid UTF-8).
import inventory from "./inventory.fixture.json";

describe("tidyItemsFromInventory", () => {
  it("turns inventory entries into the engine's items", () => {
    const items = tidyItemsFromInventory(inventory, "/zone");
    const byName = new Map(items.map((i) => [i.name, i]));
    expect(byName.get("Photos")).toEqual({ name: "Photos", path: "/zone/Photos", isDir: true, extension: null, size: null, parentFolder: "/zone", depth: 1, modifiedAt: new Date(1797481154 * 1000) });
    const notes = byName.get("notes")!;
    expect([notes.extension, notes.size, "modifiedAt" in notes]).toEqual([null, 1, false]); // 0 seconds: no date
    expect(byName.get("IMG_0001.JPG")).toMatchObject({ extension: "jpg", parentFolder: "/zone/Photos", depth: 2 });
    expect(byName.get("b\ufffd.txt")).toMatchObject({ path: "/zone/b\ufffd.txt", parentFolder: "/zone", depth: 1 });
  });

  it("takes a null date, a missing entry field and a trailing separator of the zone", () => {
    const [item] = tidyItemsFromInventory({ entries: [{ name: "a", path: "/zone/a", is_dir: false, modifiedAt: null }] }, "/zone/");
    expect(item).toEqual({ name: "a", path: "/zone/a", isDir: false, extension: null, size: null, parentFolder: "/zone", depth: 1 });
  });
});
