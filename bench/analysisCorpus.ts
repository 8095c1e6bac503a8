// About 200 generated French documents of about 5 KB, a mix of the catalogue's groups:
// a realistic head followed by the body lines such papers carry (items, legal notices, addresses),
// in the shape the analysis reads: the excerpt's one line.
import { excerptOf } from "../frontend/main/analysis/__tests__/excerpt";
import { TYPE_SAMPLES } from "../frontend/main/analysis/__tests__/fixtures/typeSamples";

const BODY = [
  "Désignation  Quantité  Prix unitaire HT  Montant HT",
  "Main d'œuvre qualifiée, déplacement compris  2  45,00  90,00",
  "Fourniture et pose de matériel conforme aux normes NF  1  312,40  312,40",
  "Conditions de paiement : à réception, par virement ou chèque à l'ordre de la société.",
  "En cas de retard de paiement, une indemnité forfaitaire de 40 € pour frais de recouvrement sera exigée.",
  "Pénalités de retard : trois fois le taux d'intérêt légal en vigueur.",
  "Siège social : 18 avenue de la République, 44000 Nantes — Tél. 02 40 12 34 56 — contact@exemple-societe.fr",
  "SAS au capital de 20 000 € — RCS Nantes 732 829 320 — TVA intracommunautaire FR40303265045",
  "Vos données personnelles sont traitées conformément au règlement général sur la protection des données.",
  "Pour toute question, notre service client est joignable du lundi au vendredi de 9 h à 18 h.",
  "Période de référence du 01/02/2024 au 29/02/2024, relevé établi le 05/03/2024.",
  "Montant total TTC : 1 254,30 € dont TVA 20 % : 209,05 €.",
  "Mme Camille Bernard, 7 impasse des Lilas, 35000 Rennes",
  "M. Olivier Lefèvre, 22 boulevard Gambetta, 69003 Lyon",
  "Document à conserver sans limitation de durée. Ne pas jeter sur la voie publique.",
  "Le présent document est établi pour servir et valoir ce que de droit.",
  "Référence dossier : DX-2024-04512 — à rappeler dans toute correspondance.",
  "Les informations ci-dessus sont données à titre indicatif et n'engagent pas l'émetteur.",
  "Date d'échéance : 15/04/2024. Prélèvement automatique sur le compte se terminant par 189.",
  "Article 3 — Les parties conviennent de se rapprocher avant toute action contentieuse.",
];

function random(seed: number) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

export function buildAnalysisCorpus(count = 200, size = 5000): string[] {
  const next = random(20240501);
  const docs: string[] = [];
  for (let i = 0; i < count; i++) {
    let text = TYPE_SAMPLES[i % TYPE_SAMPLES.length].text;
    while (text.length < size) text += "\n" + BODY[Math.floor(next() * BODY.length)];
    docs.push(excerptOf(text, size));
  }
  return docs;
}
