// File dates: from the name, from the many time shapes of file services, and the fall-through.
import { describe, expect, it } from "vitest";
import { dateFolderSegments, dateFromFileName, getFileDate, toDate } from "../dates";

const ymd = (d: Date | null) => (d ? [d.getFullYear(), d.getMonth() + 1, d.getDate(), d.getHours()] : null);

describe("dateFromFileName", () => {
  it.each([
    ["IMG_20230417_101500.jpg", [2023, 4, 17, 0]],
    ["scan 17.04.2023.pdf", [2023, 4, 17, 0]],
    ["report 2023-04.docx", [2023, 4, 1, 0]],
    ["2021_12_31 notes.txt", [2021, 12, 31, 0]],
    ["id 120230417.jpg", null],
    ["IMG_202304171.jpg", null],
    ["1899-04-17.pdf", null],
    ["2023-02-31.pdf", null],
    ["2023-13-01.pdf", null],
    ["no date.pdf", null],
    ["2023-04-17", [2023, 4, 17, 0]],
  ])("%j", (name, expected) => expect(ymd(dateFromFileName(name))).toEqual(expected));
});

describe("toDate", () => {
  const at = Date.UTC(2023, 3, 17, 10, 0, 0);
  it.each([
    ["seconds", at / 1000, at],
    ["milliseconds", at, at],
    ["ISO text", "2023-04-17T10:00:00Z", at],
    ["secs_since_epoch", { secs_since_epoch: at / 1000, nanos_since_epoch: 500_000_000 }, at + 500],
    ["nanos_since_epoch alone", { nanos_since_epoch: at * 1e6 }, at],
    ["secs with nsec", { secs: String(at / 1000), nsec: 1_000_000 }, at + 1],
    ["big integer seconds", { seconds: BigInt(at / 1000) }, at],
    ["ms", { ms: at }, at],
    ["milliseconds text", { milliseconds: String(at) }, at],
  ])("%s", (_label, value, ms) => expect(toDate(value)?.getTime()).toBe(ms));

  it.each([["garbage", "not a date"], ["empty", ""], ["NaN", NaN], ["object", { foo: 1 }], ["null", null], ["invalid date", new Date(NaN)], ["text field", { secs: "12abc" }]])(
    "%s gives null",
    (_label, value) => expect(toDate(value)).toBeNull(),
  );
});

describe("getFileDate", () => {
  const mtime = new Date(2022, 0, 5);
  it.each([
    ["creation time first", { birthtime: new Date(2020, 1, 1), mtime }, "x.pdf", [2020, 2, 1, 0]],
    ["no creation time on this file system", { birthtime: null, mtime }, "x.pdf", [2022, 1, 5, 0]],
    ["access time last", { birthtime: null, mtime: null, atime: new Date(2019, 5, 6) }, "x.pdf", [2019, 6, 6, 0]],
    ["the name when no time", { birthtime: null, mtime: null, atime: null }, "2018-03-04.pdf", [2018, 3, 4, 0]],
  ])("%s", async (_label, info, name, expected) => {
    expect(ymd(await getFileDate("/p", name, async () => info))).toEqual(expected);
  });

  it("a failing stat falls through to the name, and to null", async () => {
    const failing = async () => {
      throw "not_found";
    };
    expect(ymd(await getFileDate("/p", "IMG_20230417.jpg", failing))).toEqual([2023, 4, 17, 0]);
    expect(await getFileDate("/p", "photo.jpg", failing)).toBeNull();
  });
});

describe("date folders", () => {
  const date = new Date(2024, 2, 9);
  it.each([
    ["year", "fr", ["2024"]],
    ["month", "fr", ["03 - Mars"]],
    ["year-month", "en", ["2024", "03 - March"]],
    ["", "fr", []],
  ] as const)("%s in %s", (dateMode, language, segments) => expect(dateFolderSegments({ dateMode }, date, language)).toEqual(segments));
});
