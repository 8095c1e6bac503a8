// Recognised lines put back into reading order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ocr/layout.h"

using vantry::ocr::layout_text;
using vantry::ocr::Piece;

namespace {

// NaN compares false with every number, itself included, so a sort on plain less-than would have
// no consistent order for it. The last two rows of the first table feed it in as an edge and as a
// left position.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(LayoutText, ReadingOrder) {
    struct Case {
        const char* name;
        // Each piece is written as text, top, bottom, left: {"Total TTC", 100, 120, 50} spans 100
        // to 120 down the page and starts 50 from the left.
        std::vector<Piece> pieces;
        const char* expected;
    };
    // The two margin rows straddle the limit: 37..47 has its centre at 42, which still joins the
    // heading, while 37.5..47.5 has it at 42.5 and starts a new row.
    const Case cases[] = {
        {"nothing", {}, ""},
        {"blank texts and zero or negative heights",
         {{"  ", 0, 10, 0}, {"\t\n", 0, 10, 5}, {"flat", 10, 10, 0}, {"upside", 10, 5, 0}, vantry::ocr::empty_piece("no words")},
         ""},
        {"same extent, right piece first", {{"1 250,00 €", 100, 120, 400}, {"Total TTC", 100, 120, 50}}, "Total TTC 1 250,00 €"},
        {"a value a few pixels lower than its label", {{"Date :", 100, 120, 50}, {"12/03/2024", 104, 124, 300}},
         "Date : 12/03/2024"},
        // Heading band 0..40; the small piece (height 10) may centre up to 40 + 2.
        {"small piece inside the heading's margin", {{"FACTURE", 0, 40, 0}, {"n° 2024-17", 37, 47, 300}}, "FACTURE n° 2024-17"},
        {"small piece just outside it", {{"FACTURE", 0, 40, 0}, {"n° 2024-17", 37.5f, 47.5f, 300}}, "FACTURE\nn° 2024-17"},
        {"texts are trimmed", {{"  Client  ", 0, 10, 0}, {"\tDupont ", 0, 10, 50}}, "Client Dupont"},
        {"three rows arriving column by column",
         {{"Nom", 0, 10, 0}, {"Adresse", 20, 30, 0}, {"Ville", 40, 50, 0}, {"Martin", 0, 10, 200}, {"3 rue Haute", 20, 30, 200},
          {"Lyon", 40, 50, 200}},
         "Nom Martin\nAdresse 3 rue Haute\nVille Lyon"},
        {"equal positions keep the engine's order",
         {{"b", 0, 10, 10}, {"a", 0, 10, 10}}, "b a"},
        {"NaN edges drop the piece", {{"nan top", kNaN, 10, 0}, {"nan bottom", 0, kNaN, 0}, {"kept", 0, 10, 0}}, "kept"},
        {"a NaN left edge sorts after every number", {{"last", 0, 10, kNaN}, {"first", 0, 10, 1e30f}}, "first last"},
    };
    for (const auto& c : cases) EXPECT_EQ(layout_text(c.pieces), c.expected) << c.name;
}

TEST(LayoutText, TwoColumnInvoiceComesOutAsLabelValueRows) {
    // The engine reads the label column, then the value column, interleaving nothing; values
    // sit 2 px lower and are a little taller.
    const char* labels[] = {"Facture n°", "Date", "Échéance", "Montant HT", "TVA 20 %", "Total TTC"};
    const char* values[] = {"F-2024-0173", "14/03/2024", "13/04/2024", "1 041,67 €", "208,33 €", "1 250,00 €"};
    std::vector<Piece> pieces;
    for (int i = 0; i < 6; ++i) pieces.push_back({labels[i], 300.0f + 40 * i, 320.0f + 40 * i, 80});
    // For the first row the label spans 300..320 and the value 302..324, while the next label
    // starts at 340. Rows overlap their own value and leave 16 px before the next row, so the
    // pairing is unambiguous.
    for (int i = 0; i < 6; ++i) pieces.push_back({values[i], 302.0f + 40 * i, 324.0f + 40 * i, 900});
    EXPECT_EQ(layout_text(pieces),
              "Facture n° F-2024-0173\nDate 14/03/2024\nÉchéance 13/04/2024\nMontant HT 1 041,67 €\n"
              "TVA 20 % 208,33 €\nTotal TTC 1 250,00 €");
}

}  // namespace
