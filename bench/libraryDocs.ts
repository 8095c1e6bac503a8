// Generated libraries of realistic French documents for the library benchmarks.
const TYPES: [string, string, string[], string | null][] = [
  ["invoice", "Facture", ["Garage Martin", "Boulanger", "Darty", "Leroy Merlin", "Amazon"], "purchases"],
  ["energy_bill", "Facture d'électricité", ["EDF", "Engie", "TotalEnergies"], "housing"],
  ["telecom_bill", "Facture téléphone", ["Orange", "SFR", "Free", "Bouygues Telecom"], "housing"],
  ["payslip", "Bulletin de paie", ["Acme SAS", "Mairie de Lyon", "Hôpital Édouard-Herriot"], "work"],
  ["tax_notice", "Avis d'imposition", ["DGFiP"], "tax"],
  ["bank_statement", "Relevé de compte", ["Crédit Agricole", "Société Générale", "La Banque Postale"], "bank"],
  ["rent_receipt", "Quittance de loyer", ["Foncia", "Nexity"], "housing"],
  ["passport", "Passeport", ["Préfecture du Rhône"], "identity"],
  ["identity_card", "Carte d'identité", ["Préfecture du Rhône"], "identity"],
  ["insurance_certificate", "Attestation d'assurance", ["MAIF", "MACIF", "AXA"], "insurance"],
  ["prescription", "Ordonnance", ["Dr Lefèvre", "Dr Nguyen"], "health"],
  ["quote", "Devis", ["Plomberie Dubois", "Menuiserie Petit"], "housing"],
];
const PEOPLE = ["Julie Martin", "Jean-Pierre Durand", "Léa Bernard", "Zoë Lefèvre", "Mathis Robert", null];

export function generatedDocs(count: number) {
  let seed = 42;
  const rand = (n: number) => {
    // 32-bit products: a float product loses the low bits, and three types filled the library.
    seed = (Math.imul(seed, 1103515245) + 12345) & 0x7fffffff;
    return (seed >>> 8) % n;
  };
  return Array.from({ length: count }, (_, i) => {
    const [typeId, typeLabel, issuers, domain] = TYPES[rand(TYPES.length)];
    const issuer = issuers[rand(issuers.length)];
    const year = 2015 + rand(11);
    const month = String(1 + rand(12)).padStart(2, "0");
    const day = String(1 + rand(28)).padStart(2, "0");
    const name = `${typeLabel.toLowerCase().replace(/[^a-z]+/g, "-")}-${issuer.split(" ")[0].toLowerCase()}-${year}-${month}-${i}.pdf`;
    return {
      path: `/home/julie/Documents/Rangé/${domain ?? "divers"}/${year}/${name}`,
      name,
      source: "/home/julie/Téléchargements",
      addedAt: 1_600_000_000_000 + i * 60_000,
      facts: {
        domain,
        typeId,
        typeLabel,
        issuer,
        date: `${year}-${month}-${day}`,
        person: typeId === "passport" || typeId === "identity_card" || typeId === "payslip" ? PEOPLE[rand(PEOPLE.length)] : null,
        project: null,
        expiry: typeId === "passport" || typeId === "identity_card" ? `${year + 10}-${month}-${day}` : null,
        due: typeId === "tax_notice" ? `${year}-09-15` : null,
        reference: rand(3) === 0 ? `REF-${year}-${rand(99999)}` : null,
        amount: typeId === "invoice" || typeId === "energy_bill" ? rand(50000) / 100 : null,
      },
    };
  });
}

export const QUERIES = [
  "impôts 2023", "IMPOTS 2023", "dernier avis d'imposition", "3 derniers bulletins de paie", "facture électricité",
  "facture electricite", "pasport", "facure", "impts", "pasprt", "factrue", "pass", "id", "rip", "février 2024",
  "août", "mai 2024", "mes documents", "je cherche mon passeport", "passeport jean-pierre",
];

/** Median of 20 runs per query (the worst query's, and which it is) and the p95 over all runs, in ms. */
export function measureQueries(queries: readonly string[], run: (q: string) => void): { median: number; worst: string; p95: number } {
  let median = -1;
  let worst = "";
  const all: number[] = [];
  for (const q of queries) {
    const times: number[] = [];
    for (let i = 0; i < 20; i++) {
      const t0 = performance.now();
      run(q);
      times.push(performance.now() - t0);
    }
    times.sort((a, b) => a - b);
    if (times[10] > median) [median, worst] = [times[10], q];
    all.push(...times);
  }
  all.sort((a, b) => a - b);
  return { median, worst, p95: all[Math.floor(all.length * 0.95)] };
}
