import { memo } from 'react';
import type { BoxRecord } from '../layout/types';
import { THUMBNAIL_HEIGHT, THUMBNAIL_WIDTH, thumbnailRects } from './thumbnail';

/** The stored layout from the summary alone; the stage's unsaved edits never show here. */
export const PresetThumbnail = memo(function PresetThumbnail({ name, boxes }: { name: string; boxes: readonly BoxRecord[] }) {
  const label = `${name} layout`;
  return (
    <svg
      className="preset-thumbnail"
      viewBox={`0 0 ${THUMBNAIL_WIDTH} ${THUMBNAIL_HEIGHT}`}
      width={THUMBNAIL_WIDTH}
      height={THUMBNAIL_HEIGHT}
      role="img"
      aria-label={label}
    >
      <title>{label}</title>
      {thumbnailRects(boxes).map((rect, i) => (
        <rect
          key={i}
          x={rect.left}
          y={rect.top}
          width={rect.width}
          height={rect.height}
          fill={rect.colour}
          fillOpacity={0.18}
          stroke={rect.colour}
          strokeWidth={2}
          vectorEffect="non-scaling-stroke"
        />
      ))}
    </svg>
  );
});
