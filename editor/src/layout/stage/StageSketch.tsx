import type { StageSketch as Sketch } from './sketch';

/** Where the canvas library puts the baseline of a one-line text centred on a point, below that point. */
function baselineBelowCentre(size: number): number {
  // Its line box is 1.13 times the font size high, the baseline 0.222 of that above the box's bottom.
  return size * 1.13 * (0.5 - 0.222);
}

const HANDLES = [[-0.5, -0.5], [0.5, -0.5], [-0.5, 0.5], [0.5, 0.5], [-0.5, 0], [0.5, 0], [0, -0.5], [0, 0.5]] as const;

/**
 * The stage drawn as markup, for the page's first frame: it is in the document as soon as the
 * document is parsed, as wide as the stage's place and as high as the stage will be, and drawn as the
 * stage draws the same state (lines on whole device pixels, each box filled and outlined, its labels
 * centred, the selected box's border and handles one screen pixel wide). The stage replaces it when it
 * is built, before anything is painted.
 */
export function StageSketch({ sketch }: { sketch: Sketch }) {
  const { width, height, grid, selection } = sketch;
  return (
    <svg className="stage-sketch" viewBox={`0 0 ${width} ${height}`} aria-hidden="true" focusable="false">
      <rect width={width} height={height} fill={sketch.background} />
      <g stroke={grid.colour} strokeWidth={1} shapeRendering="crispEdges">
        {grid.xs.map((x) => (
          <line key={`x${x}`} x1={x} y1={0} x2={x} y2={height} vectorEffect="non-scaling-stroke" />
        ))}
        {grid.ys.map((y) => (
          <line key={`y${y}`} x1={0} y1={y} x2={width} y2={y} vectorEffect="non-scaling-stroke" />
        ))}
      </g>
      {sketch.boxes.map((box, index) => (
        <rect key={`box${index}`} x={box.rect.left} y={box.rect.top} width={box.rect.width} height={box.rect.height} fill={box.fill} stroke={box.outline} strokeWidth={box.outlineWidth} />
      ))}
      {sketch.boxes.map((box, index) =>
        box.labels.map((label, which) => (
          <text key={`label${index}-${which}`} x={label.x} y={label.y + baselineBelowCentre(label.size)} textAnchor="middle" fill={label.colour} style={{ font: label.font }}>
            {label.text}
          </text>
        )),
      )}
      {sketch.boxes.filter((box) => box.selected).map((box, index) => {
        const left = box.rect.left - box.outlineWidth / 2;
        const top = box.rect.top - box.outlineWidth / 2;
        const w = box.rect.width + box.outlineWidth;
        const h = box.rect.height + box.outlineWidth;
        const size = selection.handleSize;
        return (
          <g key={`selected${index}`} strokeWidth={1}>
            <rect x={left} y={top} width={w} height={h} fill="none" stroke={selection.border} vectorEffect="non-scaling-stroke" shapeRendering="crispEdges" />
            {HANDLES.map(([fx, fy]) => (
              <rect
                key={`${fx},${fy}`}
                x={left + (fx + 0.5) * w - size / 2}
                y={top + (fy + 0.5) * h - size / 2}
                width={size}
                height={size}
                fill={selection.handleFill}
                stroke={selection.handleOutline}
                vectorEffect="non-scaling-stroke"
              />
            ))}
          </g>
        );
      })}
    </svg>
  );
}
