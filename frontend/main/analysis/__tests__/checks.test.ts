import { describe, expect, it } from "vitest";
import {
  isCardNumber, isValidFrenchVat, isValidIban, isValidNir, isValidRibKey, isValidSiren, isValidSiret,
  mrzCheckDigit,
} from "../checks";
import { findMrz } from "../mrz";

// Changes one digit so a check must fail.
function damage(value: string, at = value.length - 3): string {
  const i = [...value].findIndex((c, j) => j >= at && /\d/.test(c));
  const d = Number(value[i]);
  return value.slice(0, i) + String((d + 1) % 10) + value.slice(i + 1);
}

describe("published check-digit examples", () => {
  const valid: Array<[string, (v: string) => boolean, string]> = [
    ["iban", isValidIban, "FR7630006000011234567890189"],
    ["iban", isValidIban, "FR1420041010050500013M02606"],
    ["iban", isValidIban, "GB82WEST12345698765432"],
    ["iban", isValidIban, "DE89370400440532013000"],
    ["iban", isValidIban, "BE68539007547034"],
    ["iban", isValidIban, "CH9300762011623852957"],
    ["iban", isValidIban, "NL91ABNA0417164300"],
    ["iban grouped, lower case", isValidIban, "fr76 3000 6000 0112 3456 7890 189"],
    ["siren", isValidSiren, "732829320"],
    ["siret", isValidSiret, "73282932000074"],
    ["vat", isValidFrenchVat, "FR40303265045"],
    ["nir with 2A", isValidNir, "269052A00401228"],
    ["card", isCardNumber, "4970101234567893"],
    ["card", isCardNumber, "4111111111111111"],
    ["card", isCardNumber, "5555555555554444"],
    ["card", isCardNumber, "378282246310005"],
  ];
  it.each(valid)("%s $2 passes, and fails with one digit changed", (_kind, check, value) => {
    expect(check(value)).toBe(true);
    expect(check(damage(value))).toBe(false);
  });

  it.each([
    ["wrong length for the country", "FR763000600001123456789018"],
    ["unknown country", "XX7630006000011234567890189"],
    ["letters in the check digits", "FR7A30006000011234567890189"],
    ["empty", ""],
  ])("IBAN refused: %s", (_why, value) => {
    expect(isValidIban(value)).toBe(false);
  });

  it.each([
    ["30006", "00001", "12345678901", "89", true],
    ["20041", "01005", "0500013M026", "06", true],
    ["20041", "01005", "0500013m026", "06", true],
    ["30006", "00001", "12345678901", "88", false],
    ["20041", "01005", "0500013M026", "07", false],
    ["3000", "00001", "12345678901", "89", false],
  ])("RIB %s %s %s key %s → %s", (bank, branch, account, key, expected) => {
    expect(isValidRibKey(bank, branch, account, key)).toBe(expected);
  });

  it("accepts La Poste establishments by their digit sum although they fail Luhn", () => {
    expect(isValidSiret("35600000049837")).toBe(true);
    expect(isValidSiret("35600000049838")).toBe(false);
    expect(isValidSiret("35600000149827")).toBe(false); // digit sum 45, but not a postal-service number
  });

  it.each([
    ["13 digits", "4222222222222", true],
    ["hyphens and spaces", "4111-1111 1111-1111", true],
    ["12 digits", "411111111116", false],
    ["20 digits", "41111111111111111116", false],
    ["letters", "4111a11111111111", false],
  ])("card number %s", (_why, value, expected) => {
    expect(isCardNumber(value)).toBe(expected);
  });

  it.each([
    ["NIR without the 2A", "169052A004012", false],
    ["NIR month 13", "2691305004012" + "00", false],
    ["NIR sex 3", "369052A00401228", false],
  ])("%s", (_why, value, expected) => {
    expect(isValidNir(value)).toBe(expected);
  });
});

describe("machine-readable zones", () => {
  const td3 = ["P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<", "L898902C36UTO7408122F1204159ZE184226B<<<<<10"];
  const td2 = ["I<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<", "D231458907UTO7408122F1204159<<<<<<<6"];
  const td1 = ["I<UTOD231458907<<<<<<<<<<<<<<<", "7408122F1204159UTO<<<<<<<<<<<6", "ERIKSSON<<ANNA<MARIA<<<<<<<<<<"];

  it("computes the ICAO check digit", () => {
    expect(mrzCheckDigit("L898902C3")).toBe(6);
    expect(mrzCheckDigit("740812")).toBe(2);
    expect(mrzCheckDigit("<<<")).toBe(0);
  });

  it.each([
    ["TD3", td3, "passport", 5],
    ["TD2", td2, "identity", 4],
    ["TD1", td1, "identity", 4],
  ])("%s specimen reads fully and reliably", (format, lines, kind, checks) => {
    // The excerpt holds the zone's lines side by side.
    const mrz = findMrz(["Specimen", ...lines].join(" "));
    expect(mrz).toMatchObject({
      format, kind, country: "UTO", surname: "ERIKSSON", givenNames: "ANNA MARIA",
      nationality: "UTO", birthDate: "1974-08-12", expiryDate: "2012-04-15", sex: "F",
      checksPassed: checks, checksTotal: checks, reliable: true,
    });
  });

  it("a passport zone with one damaged digit still counts, unreliable", () => {
    const damaged = [td3[0], td3[1].replace("7408122", "7408132")];
    const mrz = findMrz(damaged.join(" "));
    expect(mrz?.format).toBe("TD3");
    expect(mrz?.reliable).toBe(false);
    expect(mrz?.checksPassed).toBe(3);
  });

  it.each([
    ["TD2", [td2[0], td2[1].replace("D23145890", "D23145891")]],
    ["TD1", [td1[0].replace("D23145890", "D23145891"), td1[1], td1[2]]],
  ])("%s with one damaged digit keeps 2 checks or more", (format, lines) => {
    const mrz = findMrz(lines.join(" "));
    expect(mrz?.format).toBe(format);
    expect(mrz?.reliable).toBe(false);
    expect(mrz!.checksPassed).toBeGreaterThanOrEqual(2);
  });

  it("reads spaced and guillemet-damaged lines", () => {
    const mrz = findMrz(["P«UTOERIKSSON«<ANNA<MARIA <<<<<<<<<<<<<<<<<<<", td3[1].replace(/(.{11})/, "$1 ")].join(" "));
    expect(mrz?.reliable).toBe(true);
  });

  it("an old French identity card line gives its surname", () => {
    const mrz = findMrz("IDFRADUPONT<<<<<<<<<<<<<<<<<<<<<<<<<<< 8806923102858CORINNE<<<<<<<6512068F4");
    expect(mrz).toMatchObject({ format: "FR-CNI", kind: "identity", surname: "DUPONT", reliable: false });
  });

  it("ignores lines that only look like a zone", () => {
    expect(findMrz("<<<<<<<<<<<<<<<<<<<<<<<<<<<<<< <<<<<<<<<<<<<<<<<<<<<<<<<<<<<<")).toBeNull();
    expect(findMrz("Nom <<< prénom")).toBeNull();
  });

  it.each([
    ["the lines glued together", () => td3.join("")],
    ["recognition splitting the lines in words", () => `${td3[0].slice(0, 20)} ${td3[0].slice(20)} ${td3[1].slice(0, 9)} ${td3[1].slice(9)}`],
    ["a filler lost at a line's end", () => `${td3[0].slice(0, -1)} ${td3[1]}`],
    ["the card's dates and number just before its zone", () => `Expire le 02 03 2033 ${td1.join(" ")} Délivrée le 03.03.2023`],
  ])("finds a zone on the excerpt's one line: %s", (_why, text) => {
    expect(findMrz(text())).toMatchObject({ surname: "ERIKSSON", givenNames: "ANNA MARIA", reliable: true });
  });
});
