// The active category's templates as cards beside a preview of the selected one.
import { useMemo, useState } from "react";
import { closestCenter, DndContext, PointerSensor, useSensor, useSensors, type DragEndEvent } from "@dnd-kit/core";
import { rectSortingStrategy, SortableContext, useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { Pencil, Plus, Star, User } from "lucide-react";
import { mergeClassNames, type Language, type TranslateFn } from "../../appShell";
import { DeleteButton } from "../kit/DeleteButton";
import { FolderTree } from "../kit/FolderTree";
import { templateDisplayName } from "./catalogue";
import { translateFolderTree } from "./folderNames";
import { followTemplates, moveInOrder } from "./gridOrder";
import type { CreateTemplate } from "./model";
import { folderCountText } from "./project";
import { isBuiltinTemplate } from "./store";

export interface TemplateGridProps {
  presets: readonly CreateTemplate[];
  selectedPresetId: string;
  language: Language;
  t: TranslateFn;
  onSelectPreset: (id: string) => void;
  onEditPreset: (template: CreateTemplate) => void;
  onDeletePreset: (template: CreateTemplate) => void;
  onUsePreset: (template: CreateTemplate) => void;
  onReorderPresets: (ids: string[]) => void;
  onNewStructure: () => void;
}

const noop = () => undefined;

interface CardProps {
  template: CreateTemplate;
  selected: boolean;
  t: TranslateFn;
  onClick: () => void;
  onEdit: () => void;
  onDelete: () => void;
}

function TemplateCard({ template, selected, t, onClick, onEdit, onDelete }: CardProps) {
  const { attributes, listeners, setNodeRef, transform, transition, isDragging } = useSortable({ id: template.id });
  const builtin = isBuiltinTemplate(template);
  const Mark = builtin ? Star : User;
  return (
    <div
      ref={setNodeRef}
      style={{ transform: CSS.Transform.toString(transform), transition }}
      className={mergeClassNames("group relative", isDragging && "z-10 opacity-60")}
    >
      <button
        type="button"
        data-selected={selected ? "true" : "false"}
        onClick={onClick}
        {...attributes}
        {...listeners}
        className={mergeClassNames(
          "flex h-full w-full flex-col items-start gap-1 rounded-xl border px-3 py-2.5 text-left transition-colors",
          selected ? "border-primary bg-primary/10" : "border-border bg-card hover:border-border-strong hover:bg-secondary",
        )}
      >
        <span className="flex w-full items-center gap-1.5 pr-12">
          <span title={t(builtin ? "predefinedPreset" : "customPreset")} className="shrink-0 text-muted-foreground">
            <Mark size={13} aria-label={t(builtin ? "predefinedPreset" : "customPreset")} className={builtin ? "text-amber-500" : undefined} />
          </span>
          <span className={mergeClassNames("min-w-0 truncate text-sm text-foreground", selected ? "font-semibold" : "font-medium")}>
            {templateDisplayName(template.name, t)}
          </span>
        </span>
        <span className="text-2xs text-muted-foreground">{folderCountText(template.folders, t)}</span>
        {template.id.endsWith("-preset-0") ? (
          <span className="rounded-full bg-primary/10 px-2 py-0.5 text-2xs font-medium text-primary">{t("welcomeRecommended")}</span>
        ) : null}
      </button>
      <div className="absolute top-1.5 right-1.5 hidden items-center gap-0.5 group-hover:flex group-focus-within:flex">
        <button
          type="button"
          title={t("editPreset")}
          aria-label={t("editPreset")}
          onPointerDown={(e) => e.stopPropagation()}
          onClick={(e) => {
            e.stopPropagation();
            onEdit();
          }}
          className="inline-flex items-center justify-center rounded-lg p-1.5 text-muted-foreground hover:bg-secondary hover:text-foreground"
        >
          <Pencil size={14} aria-hidden="true" />
        </button>
        <DeleteButton
          size="sm"
          title={t("deletePreset")}
          onPointerDown={(e) => e.stopPropagation()}
          onClick={(e) => {
            e.stopPropagation();
            onDelete();
          }}
        />
      </div>
    </div>
  );
}

export function TemplateGrid(props: TemplateGridProps) {
  const { presets, selectedPresetId, language, t } = props;
  const ids = useMemo(() => presets.map((p) => p.id), [presets]);
  const [order, setOrder] = useState<{ source: readonly CreateTemplate[]; ids: string[] }>({ source: presets, ids });
  const shownOrder = order.source === presets ? order.ids : followTemplates(order.ids, ids);
  if (order.source !== presets) setOrder({ source: presets, ids: shownOrder });

  const byId = new Map(presets.map((p) => [p.id, p] as const));
  const shown = [...shownOrder.flatMap((id) => byId.get(id) ?? []), ...presets.filter((p) => !shownOrder.includes(p.id))];
  const selected = presets.find((p) => p.id === selectedPresetId);
  // One tree per template and language, so the preview keeps what the user opened or closed.
  const previewTree = useMemo(() => (selected ? translateFolderTree(selected.folders, language) : []), [selected, language]);
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 6 } }));

  const onDragEnd = (event: DragEndEvent) => {
    const next = moveInOrder(shown.map((p) => p.id), String(event.active.id), event.over ? String(event.over.id) : null);
    if (!next) return;
    setOrder({ source: presets, ids: next });
    props.onReorderPresets(next);
  };

  return (
    <div className="flex min-h-0 flex-1 flex-col gap-3 md:flex-row">
      <div data-tour="create-structures" className="min-h-0 flex-1 overflow-y-auto pr-1">
        <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={onDragEnd}>
          <SortableContext items={shown.map((p) => p.id)} strategy={rectSortingStrategy}>
            <div className="grid gap-1.5" style={{ gridTemplateColumns: "repeat(auto-fill, minmax(190px, 1fr))" }}>
              {shown.map((template) => (
                <TemplateCard
                  key={template.id}
                  template={template}
                  selected={template.id === selectedPresetId}
                  t={t}
                  onClick={() => {
                    if (template.id === selectedPresetId) return;
                    props.onSelectPreset(template.id);
                    props.onUsePreset(template);
                  }}
                  onEdit={() => props.onEditPreset(template)}
                  onDelete={() => props.onDeletePreset(template)}
                />
              ))}
              <button
                type="button"
                onClick={props.onNewStructure}
                className="flex min-h-[64px] items-center justify-center gap-1.5 rounded-xl border border-dashed border-border-strong text-sm text-muted-foreground hover:border-primary hover:text-primary"
              >
                <Plus size={15} aria-hidden="true" />
                {t("newStructure")}
              </button>
            </div>
          </SortableContext>
        </DndContext>
      </div>
      <div data-tour="create-preview" className="flex min-h-0 flex-1 flex-col rounded-xl border border-border bg-background/40 p-3 md:max-w-[320px]">
        {selected ? (
          <>
            <p className="mb-2 truncate text-xs font-semibold text-foreground">
              {t("preview")} · {templateDisplayName(selected.name, t)}
            </p>
            <div className="min-h-0 flex-1 overflow-y-auto">
              <FolderTree folders={previewTree} onSelect={noop} />
            </div>
          </>
        ) : (
          <p className="m-auto text-center text-xs text-muted-foreground">{t("pickPresetToPreview")}</p>
        )}
      </div>
    </div>
  );
}
