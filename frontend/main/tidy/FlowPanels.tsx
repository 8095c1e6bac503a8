// The screens the AI-assisted flow shows: the start panel with the profile chooser, the
// structure choice, the proposal choice with its options and counts, and the preview of the
// entries while files move. Pure views: the page keeps the state.
import { Briefcase, FileText, Folder, FolderOpen, House } from "lucide-react";
import { Button, mergeClassNames, type TranslateFn } from "../../appShell";
import { CheckedNotes } from "../kit/CheckedNotes";
import { SegmentedControl } from "../kit/SegmentedControl";
import type { TidyOptions } from "../tidy-engine/options";
import { cutText, OWN_COMPANY_MAX } from "./options";
import type { ProposalStatsValue } from "./review";
import { ChoiceCard, OptionChip } from "./ReviewParts";

export interface TidyOptionsPanelProps {
  options: TidyOptions;
  onChange: (options: TidyOptions) => void;
  renamingAvailable: boolean;
  disabled?: boolean;
  hideTitle?: boolean;
  t: TranslateFn;
}

export function TidyOptionsPanel({ options, onChange, renamingAvailable, disabled, hideTitle, t }: TidyOptionsPanelProps) {
  const set = (change: Partial<TidyOptions>) => onChange({ ...options, ...change });
  return (
    <div className="flex flex-col gap-3">
      {hideTitle ? null : <h3 className="text-sm font-semibold">{t("rgOptTitle")}</h3>}
      <div className="flex flex-col gap-1.5">
        <span className="text-xs font-medium text-muted-foreground">{t("rgProfileTitle")}</span>
        <SegmentedControl
          value={options.profile}
          disabled={disabled}
          options={[
            { value: "personal", label: t("rgProfilePersonal") },
            { value: "pro", label: t("rgProfilePro") },
          ]}
          onChange={(profile) => set({ profile })}
        />
        <span className="text-2xs text-muted-foreground">{t(options.profile === "pro" ? "rgProfileProShort" : "rgProfilePersonalShort")}</span>
        {options.profile === "pro" ? (
          <input
            className="h-8 rounded-lg border border-border bg-card px-2 text-sm"
            maxLength={OWN_COMPANY_MAX * 2}
            disabled={disabled}
            placeholder={t("rgProfileCompany")}
            value={options.ownCompany}
            onChange={(e) => set({ ownCompany: cutText(e.target.value, OWN_COMPANY_MAX) })}
          />
        ) : null}
      </div>
      <div className="flex flex-col gap-1.5">
        <span className="text-xs font-medium text-muted-foreground">{t("rgOptRename")}</span>
        <div className="flex flex-wrap gap-1.5">
          {(
            [
              ["renameDocuments", "rgOptDocs"],
              ["renameImages", "rgOptImages"],
              ["renameOthers", "rgOptOthers"],
            ] as const
          ).map(([key, label]) => (
            <OptionChip key={key} active={options[key]} disabled={disabled || !renamingAvailable} onClick={() => set({ [key]: !options[key] })}>
              {t(label)}
            </OptionChip>
          ))}
        </div>
        <span className="text-2xs text-muted-foreground">{t(renamingAvailable ? "rgOptRenameHint" : "rgOptRenameSimple")}</span>
      </div>
      <div className="flex flex-col gap-1.5">
        <span className="text-xs font-medium text-muted-foreground">{t("rgOptDates")}</span>
        <SegmentedControl
          value={options.dateFolders}
          disabled={disabled}
          options={[
            { value: "none", label: t("rgOptDatesNone") },
            { value: "year", label: t("rgOptDatesYear") },
            { value: "year-month", label: t("rgOptDatesYearMonth") },
          ]}
          onChange={(dateFolders) => set({ dateFolders })}
        />
      </div>
      <label className="flex items-center gap-2 text-sm">
        <input type="checkbox" disabled={disabled} checked={options.imageFormatFolders} onChange={(e) => set({ imageFormatFolders: e.target.checked })} />
        {t("rgOptFormats")}
      </label>
      <label className="flex flex-col gap-0.5 text-sm">
        <span className="flex items-center gap-2">
          <input type="checkbox" disabled={disabled} checked={options.organizeFolders} onChange={(e) => set({ organizeFolders: e.target.checked })} />
          {t("rgOptFolders")}
        </span>
        <span className="pl-6 text-2xs text-muted-foreground">{t("rgOptFoldersHint")}</span>
      </label>
    </div>
  );
}

export interface ProfileChooserProps {
  profile: TidyOptions["profile"];
  ownCompany: string;
  onChange: (value: { profile: TidyOptions["profile"]; ownCompany: string }) => void;
  busy?: boolean;
  t: TranslateFn;
}

export function ProfileChooser({ profile, ownCompany, onChange, busy, t }: ProfileChooserProps) {
  const cards = [
    { id: "personal" as const, Icon: House, name: "rgProfilePersonal", desc: "rgProfilePersonalDesc", ex: "rgProfilePersonalEx" },
    { id: "pro" as const, Icon: Briefcase, name: "rgProfilePro", desc: "rgProfileProDesc", ex: "rgProfileProEx" },
  ];
  return (
    <div className="flex flex-col gap-2">
      <div role="radiogroup" aria-label={t("rgProfileTitle")} className="grid gap-2 sm:grid-cols-2">
        {cards.map(({ id, Icon, name, desc, ex }) => (
          <button
            key={id}
            type="button"
            role="radio"
            aria-checked={profile === id}
            disabled={busy}
            onClick={() => onChange({ profile: id, ownCompany })}
            className={mergeClassNames("flex flex-col items-start gap-1 rounded-xl border p-3 text-left", profile === id ? "border-ai ring-1 ring-ai" : "border-border hover:bg-secondary")}
          >
            <span className="flex items-center gap-1.5 text-sm font-medium">
              <Icon size={15} aria-hidden="true" />
              {t(name)}
            </span>
            <span className="text-xs text-muted-foreground">{t(desc)}</span>
            <span className="font-mono text-2xs text-muted-foreground">{t(ex)}</span>
          </button>
        ))}
      </div>
      {profile === "pro" ? (
        <div className="flex flex-col gap-1">
          <label htmlFor="vantry-own-company" className="text-xs font-medium text-muted-foreground">
            {t("rgProfileCompany")}
          </label>
          <input
            id="vantry-own-company"
            className="h-8 rounded-lg border border-border bg-card px-2 text-sm"
            disabled={busy}
            placeholder={t("rgProfileCompanyPh")}
            value={ownCompany}
            onChange={(e) => onChange({ profile, ownCompany: cutText(e.target.value, OWN_COMPANY_MAX) })}
          />
          <span className="text-2xs text-muted-foreground">{t("rgProfileCompanyHint")}</span>
        </div>
      ) : null}
    </div>
  );
}

const lastSegment = (path: string) => path.replace(/\/+$/, "").split("/").pop() || path;

export interface ZoneStartPanelProps {
  zonePath: string | null;
  busy?: boolean;
  onChooseZone: () => void;
  profile: TidyOptions["profile"];
  ownCompany: string;
  onProfileChange: ProfileChooserProps["onChange"];
  t: TranslateFn;
}

export function ZoneStartPanel({ zonePath, busy, onChooseZone, profile, ownCompany, onProfileChange, t }: ZoneStartPanelProps) {
  return (
    <div className={mergeClassNames("flex flex-col gap-4 rounded-xl border-2 border-dashed border-border p-4", busy && "pointer-events-none opacity-60")}>
      <div className="flex items-center justify-between gap-3">
        <div className="min-w-0">
          {zonePath ? (
            <>
              <p className="truncate text-sm font-semibold">{lastSegment(zonePath)}</p>
              <p className="truncate font-mono text-xs text-muted-foreground">{zonePath}</p>
            </>
          ) : (
            <p className="text-sm text-muted-foreground">{t("rgNoFolder")}</p>
          )}
        </div>
        <Button variant="outline" size="sm" onClick={onChooseZone}>
          <FolderOpen size={14} aria-hidden="true" />
          {t(zonePath ? "rgChangeFolder" : "rgPickFolder")}
        </Button>
      </div>
      <ProfileChooser profile={profile} ownCompany={ownCompany} onChange={onProfileChange} busy={busy} t={t} />
      <CheckedNotes notes={["rgInfoNoDelete", "rgInfoValidate", "rgInfoUndo"].map((key) => t(key))} className="text-xs" />
    </div>
  );
}

export type StructureChoiceValue = "detected" | "choose" | "new";

export interface StructureChoiceProps {
  choice: StructureChoiceValue;
  onChoice: (choice: StructureChoiceValue) => void;
  /** The folders found in the zone; none when it holds no structure to keep. */
  detectedFolders: readonly string[] | null;
  chosenPath: string | null;
  onChooseStructure: () => void;
  busy?: boolean;
  t: TranslateFn;
}

export function StructureChoice({ choice, onChoice, detectedFolders, chosenPath, onChooseStructure, busy, t }: StructureChoiceProps) {
  return (
    <div className={mergeClassNames("flex flex-col gap-2", busy && "pointer-events-none opacity-60")} role="radiogroup">
      <h3 className="text-sm font-semibold">{t("rgHowOrganize")}</h3>
      {detectedFolders ? (
        <ChoiceCard selected={choice === "detected"} busy={busy} onSelect={() => onChoice("detected")} title={t("rgBaseExisting")} description={t("rgBaseExistingDesc")}>
          <span className="flex flex-wrap gap-1">
            {detectedFolders.map((name) => (
              <span key={name} className="rounded-full bg-secondary px-2 py-0.5 text-2xs">
                {name}
              </span>
            ))}
          </span>
        </ChoiceCard>
      ) : null}
      <ChoiceCard selected={choice === "choose"} busy={busy} onSelect={() => onChoice("choose")} title={t("rgBaseOther")} description={t("rgBaseOtherDesc")}>
        {choice === "choose" ? (
          <span className="flex items-center gap-2">
            <Button
              variant="outline"
              size="xs"
              onClick={(e) => {
                e.stopPropagation();
                onChooseStructure();
              }}
            >
              {t("rgPickFolder")}
            </Button>
            <span className="truncate font-mono text-2xs text-muted-foreground">{chosenPath || t("rgNoFolder")}</span>
          </span>
        ) : null}
      </ChoiceCard>
      <ChoiceCard selected={choice === "new"} busy={busy} onSelect={() => onChoice("new")} title={t("rgBaseNew")} description={t("rgBaseNewDesc")} />
    </div>
  );
}

export interface ProposalChoiceProps {
  proposals: readonly { id: string; name: string }[];
  selectedId: string;
  onSelect: (id: string) => void;
  purpose: (id: string) => string;
  busy?: boolean;
}

export function ProposalChoice({ proposals, selectedId, onSelect, purpose, busy }: ProposalChoiceProps) {
  return (
    <div className="grid gap-2 sm:grid-cols-3">
      {proposals.map((p) => {
        const selected = p.id === selectedId;
        return (
          <button
            key={p.id}
            type="button"
            aria-pressed={selected}
            disabled={busy}
            onClick={() => onSelect(p.id)}
            className={mergeClassNames("flex flex-col items-start gap-1 rounded-xl border p-3 text-left", selected ? "border-ai ring-1 ring-ai" : "border-border hover:bg-secondary")}
          >
            <span className="flex items-center gap-2 text-sm">
              <span className={mergeClassNames("h-3.5 w-3.5 shrink-0 rounded-full border-2", selected ? "border-ai bg-ai" : "border-border-strong")} aria-hidden="true" />
              <span className={selected ? "font-semibold" : undefined}>{p.name}</span>
            </span>
            {selected ? <span className="text-xs text-muted-foreground">{purpose(p.id)}</span> : null}
          </button>
        );
      })}
    </div>
  );
}

/** The three proposals before the engine made them, and what each is for. */
export function placeholderProposals(t: TranslateFn): { id: string; name: string }[] {
  return [
    { id: "simple", name: t("propSimpleName") },
    { id: "harmonized", name: t("propHarmName") },
    { id: "advanced", name: t("propAdvName") },
  ];
}

/** `readingOn`: whether document contents may be read (the AI client's stored choice). */
export function proposalPurpose(id: string, t: TranslateFn, readingOn: boolean): string {
  if (id === "simple") return t("propSimplePurpose");
  if (id === "harmonized") return t("propHarmPurpose");
  return t(readingOn ? "propAdvPurposeContent" : "propAdvPurposeNames");
}

export function ProposalStats({ stats, t }: { stats: ProposalStatsValue; t: TranslateFn }) {
  const tiles: [string, number][] = [
    ["rgKpiMoved", stats.moved],
    ["rgKpiRenamed", stats.renamed],
    ["rgKpiFolders", stats.folders],
    ...(stats.movedFolders > 0 ? ([["rgKpiFoldersMoved", stats.movedFolders]] as [string, number][]) : []),
  ];
  const notes = [
    stats.toReview > 0 ? t("statToReview", { n: stats.toReview }) : null,
    stats.duplicates > 0 ? t("statDuplicates", { n: stats.duplicates }) : null,
    stats.excluded > 0 ? t("statExcluded", { n: stats.excluded }) : null,
  ].filter(Boolean);
  return (
    <div className="flex flex-col gap-1.5">
      <div className="flex gap-2">
        {tiles.map(([key, n]) => (
          <div key={key} className="flex flex-1 flex-col rounded-lg border border-border px-3 py-2">
            <span className="text-lg font-semibold">{n}</span>
            <span className="text-2xs text-muted-foreground">{t(key)}</span>
          </div>
        ))}
      </div>
      {notes.length > 0 ? <p className="text-xs text-muted-foreground">{notes.join(" · ")}</p> : null}
    </div>
  );
}

const PREVIEW_ENTRIES = 120;

export function ZoneEntriesPreview({ entries }: { entries: readonly { name: string; path: string; isDir: boolean }[] }) {
  return (
    <div className="grid grid-cols-[repeat(auto-fill,minmax(150px,1fr))] gap-1.5">
      {entries.slice(0, PREVIEW_ENTRIES).map((e) => (
        <div key={e.path} className="flex min-w-0 items-center gap-1.5 text-xs text-muted-foreground">
          {e.isDir ? <Folder size={13} className="shrink-0" aria-hidden="true" /> : <FileText size={13} className="shrink-0" aria-hidden="true" />}
          <span className="truncate">{e.name}</span>
        </div>
      ))}
    </div>
  );
}
