// The question screens of the two paths.
import { Book, Briefcase, Camera, Code, FileText, Heart, Music, Palette, Star, type LucideIcon } from "lucide-react";
import { mergeClassNames, type Language, type TranslateFn } from "../../appShell";
import { PATH_SEPARATOR } from "../../appShell/paths";
import { SegmentedControl } from "../kit/SegmentedControl";
import { shortenHomePath } from "../shared/paths";
import { FAMILY_ORDER } from "../tidy";
import { baseName } from "../tidy";
import type { KnownDirs } from "../tidy";
import { ChoiceRow } from "./ChoiceRow";
import { CONTENT_LABEL_KEYS, ORG_LABEL_KEYS, PROJECT_KIND_ORDER, PROJECT_KINDS, type DateStyle, type Organisation, type SortFolderChoice } from "./kinds";
import { chooseKind, organisationPreview, toggleAscending, toggleInOrder, type QuestionnaireState } from "./questionnaireModel";

export const PROJECT_KIND_ICONS: Readonly<Record<string, LucideIcon>> = { Camera, FileText, Book, Heart, Briefcase, Palette, Music, Star, Code };

export function ScreenTitle({ title, subtitle }: { title: string; subtitle?: string }) {
  return (
    <div className="flex flex-col gap-0.5">
      <h1 className="text-base font-semibold text-foreground">{title}</h1>
      {subtitle ? <p className="text-[13px] text-muted-foreground">{subtitle}</p> : null}
    </div>
  );
}

interface ScreenProps {
  state: QuestionnaireState;
  known: KnownDirs | null;
  t: TranslateFn;
  language: Language;
  update: (change: Partial<QuestionnaireState>) => void;
  pick: (title: string) => Promise<string | null>;
}

const KNOWN_FALLBACK = { desktop: "Desktop", downloads: "Downloads", documents: "Documents" } as const;
const KNOWN_TITLES = { desktop: { fr: "Bureau", en: "Desktop" }, downloads: { fr: "Téléchargements", en: "Downloads" }, documents: { fr: "Documents", en: "Documents" } } as const;

/** The known folder's short path, or where it usually is when it was not found. */
function knownHint(known: KnownDirs | null, which: keyof typeof KNOWN_FALLBACK): string {
  const path = known?.[which];
  return path ? shortenHomePath(path) : `~${PATH_SEPARATOR}${KNOWN_FALLBACK[which]}`;
}

const DATE_EXAMPLES: Readonly<Record<DateStyle, string>> = { year: "onbDateYearEx", month: "onbDateMonthEx", "year-month": "onbDateBothEx" };

export function SortScreen({ state, known, t, language, update, pick }: ScreenProps) {
  const grid = "grid grid-cols-1 gap-2 sm:grid-cols-2";
  if (state.step === 0) {
    const toggle = async (choice: SortFolderChoice) => {
      if (choice === "other" && !state.sortFolders.includes("other")) {
        const picked = await pick(t("rgPickOrganizeTitle"));
        if (!picked) return;
        return update({ otherPath: picked, sortFolders: [...state.sortFolders, "other"] });
      }
      update({ sortFolders: toggleInOrder(state.sortFolders, choice) });
    };
    return (
      <>
        <ScreenTitle title={t("onbSortQ1")} subtitle={t("onbSortQ1Sub")} />
        <div className={grid}>
          {(["desktop", "downloads", "documents"] as const).map((id) => (
            <ChoiceRow key={id} selected={state.sortFolders.includes(id)} onClick={() => void toggle(id)} title={KNOWN_TITLES[id][language]} hint={knownHint(known, id)} />
          ))}
          <ChoiceRow
            selected={state.sortFolders.includes("other")}
            onClick={() => void toggle("other")}
            title={state.otherPath ? baseName(state.otherPath) : t("onbFolderOther")}
            hint={state.otherPath ? shortenHomePath(state.otherPath) : t("onbFolderOtherSub")}
          />
        </div>
      </>
    );
  }
  if (state.step === 1) {
    return (
      <>
        <ScreenTitle title={t("onbSortQ2")} subtitle={t("onbSortQ2Sub")} />
        <div className={grid}>
          {FAMILY_ORDER.map((f) => (
            <ChoiceRow key={f} selected={state.contents.includes(f)} onClick={() => update({ contents: toggleInOrder(state.contents, f) })} title={t(CONTENT_LABEL_KEYS[f])} />
          ))}
        </div>
      </>
    );
  }
  const byDate = state.style !== "type";
  return (
    <>
      <ScreenTitle title={t("onbSortQ3")} subtitle={t("onbSortQ3Sub")} />
      <div role="radiogroup" className="flex flex-col gap-2">
        <ChoiceRow radio selected={!byDate} onClick={() => update({ style: "type" })} title={t("onbStyleType")} hint={t("onbStyleTypeEx")} badge={t("welcomeRecommended")} />
        <ChoiceRow radio selected={byDate} onClick={() => update({ style: state.dateMode })} title={t("onbStyleDate")} hint={t(DATE_EXAMPLES[state.dateMode])} />
        {byDate ? (
          <SegmentedControl<DateStyle>
            className="ml-7 self-start"
            value={state.dateMode}
            onChange={(v) => update({ dateMode: v, style: v })}
            options={[
              { value: "year", label: t("onbDateYear") },
              { value: "month", label: t("onbDateMonth") },
              { value: "year-month", label: t("onbDateBoth") },
            ]}
          />
        ) : null}
      </div>
      <ChoiceRow selected={state.grouped} onClick={() => update({ grouped: !state.grouped })} title={t("onbGroup")} hint={t("onbGroupEx")} />
    </>
  );
}

export function CreateScreen({ state, known, t, language, update, pick }: ScreenProps) {
  const kind = PROJECT_KINDS[state.kind];
  const grid = "grid grid-cols-1 gap-2 sm:grid-cols-2";
  if (state.step === 0) {
    return (
      <>
        <ScreenTitle title={t("onbCreateQ1")} subtitle={t("onbCreateQ1Sub")} />
        <div role="radiogroup" className="grid grid-cols-3 gap-2">
          {PROJECT_KIND_ORDER.map((key) => {
            const Icon = PROJECT_KIND_ICONS[PROJECT_KINDS[key].icon] ?? Star;
            const selected = state.kind === key;
            return (
              <button
                key={key}
                type="button"
                role="radio"
                aria-checked={selected}
                onClick={() => update(chooseKind(state, key))}
                className={mergeClassNames(
                  "flex flex-col items-center gap-1.5 rounded-lg border p-2.5 text-center",
                  selected ? "border-primary bg-primary/5" : "border-border hover:border-border-strong",
                )}
              >
                <span className={mergeClassNames("flex h-7 w-7 items-center justify-center rounded-md", selected ? "bg-primary text-primary-foreground" : "bg-secondary text-muted-foreground")} aria-hidden="true">
                  <Icon size={16} />
                </span>
                <span className="text-xs text-foreground">{PROJECT_KINDS[key].label[language]}</span>
              </button>
            );
          })}
        </div>
      </>
    );
  }
  if (state.step === 1) {
    return (
      <>
        <ScreenTitle title={t("onbCreateQ2")} subtitle={t("onbCreateQ2Sub")} />
        <div className={grid}>
          {kind.items.map((item, i) => (
            <ChoiceRow key={item.fr} selected={state.items.includes(i)} onClick={() => update({ items: toggleAscending(state.items, i) })} title={item[language]} />
          ))}
        </div>
      </>
    );
  }
  if (state.step === 2) {
    const year = new Date().getFullYear();
    const preview = (org: Organisation, withYear: boolean) => organisationPreview(state.kind, state.items, org, withYear ? year : null, language);
    return (
      <>
        <ScreenTitle title={t("onbCreateQ3")} />
        <div role="radiogroup" className="flex flex-col gap-2">
          {(["simple", "numbered"] as const).map((org) => (
            <ChoiceRow
              key={org}
              radio
              selected={state.org === org}
              onClick={() => update({ org })}
              title={t(ORG_LABEL_KEYS[org])}
              hint={preview(org, false)}
              badge={kind.org === org ? t("welcomeRecommended") : undefined}
            />
          ))}
        </div>
        <ChoiceRow selected={state.byYear} onClick={() => update({ byYear: !state.byYear })} title={t("onbByYear")} hint={preview(state.org, true)} />
      </>
    );
  }
  const choosePicked = async () => {
    const picked = await pick(t("selectDestination"));
    if (picked) update({ pickedDest: picked, destChoice: "picked" });
  };
  return (
    <>
      <ScreenTitle title={t("onbCreateQ4")} subtitle={t("onbCreateQ4Sub")} />
      <div role="radiogroup" className={grid}>
        <ChoiceRow radio selected={state.destChoice === "desktop"} onClick={() => update({ destChoice: "desktop" })} title={KNOWN_TITLES.desktop[language]} hint={knownHint(known, "desktop")} />
        <ChoiceRow radio selected={state.destChoice === "documents"} onClick={() => update({ destChoice: "documents" })} title={KNOWN_TITLES.documents[language]} hint={knownHint(known, "documents")} />
        <ChoiceRow
          radio
          selected={state.destChoice === "picked"}
          onClick={() => void choosePicked()}
          title={state.pickedDest ? baseName(state.pickedDest) : t("onbDestPick")}
          hint={state.pickedDest ? shortenHomePath(state.pickedDest) : undefined}
        />
        <ChoiceRow radio selected={state.destChoice === "later"} onClick={() => update({ destChoice: "later" })} title={t("onbDestLater")} />
      </div>
    </>
  );
}
