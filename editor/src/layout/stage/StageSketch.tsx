import type { Scene } from './scene';

/**
 * The stage drawn as markup, for the page's first frame: it is in the document as soon as the
 * document is parsed, as wide as the stage's place and as high as the stage will be, and drawn as the
 * stage draws the same scene (lines on whole device pixels, each box filled and outlined, its labels
 * centred, the selected box's border and handles one screen pixel wide). The stage replaces it once
 * it is built, after the live page's first frame.
 */
export function StageSketch({ scene }: { scene: Scene }) {
  const { width, height, grid, selection } = scene;
  const shown = scene.boxes.filter((box) => box.shown);
  return (
    <svg className="stage-sketch" viewBox={`0 0 ${width} ${height}`} aria-hidden="true" focusable="false">
      <rect width={width} height={height} fill={scene.background} />
      <g stroke={grid.colour} strokeWidth={1} shapeRendering="crispEdges">
        {grid.xs.map((x) => (
          <line key={`x${x}`} x1={x} y1={0} x2={x} y2={height} vectorEffect="non-scaling-stroke" />
        ))}
        {grid.ys.map((y) => (
          <line key={`y${y}`} x1={0} y1={y} x2={width} y2={y} vectorEffect="non-scaling-stroke" />
        ))}
      </g>
      {shown.map((box) => (
        <rect
          key={`box${box.index}`}
          x={box.rect.left}
          y={box.rect.top}
          width={box.rect.width}
          height={box.rect.height}
          fill={box.fill}
          stroke={box.outline}
          strokeWidth={box.outlineWidth}
        />
      ))}
      {shown.map((box) =>
        box.labels.map((label, which) => (
          <text
            key={`label${box.index}-${which}`}
            x={label.x}
            y={label.baseline}
            textAnchor="middle"
            fill={label.colour}
            style={{ font: label.font }}
          >
            {label.text}
          </text>
        )),
      )}
      {selection ? (
        <g strokeWidth={1}>
          <rect
            x={selection.border.left}
            y={selection.border.top}
            width={selection.border.width}
            height={selection.border.height}
            fill="none"
            stroke={selection.colour}
            vectorEffect="non-scaling-stroke"
            shapeRendering="crispEdges"
          />
          {selection.handles.map((handle) => (
            <rect
              key={handle.name}
              x={handle.x - handle.size / 2}
              y={handle.y - handle.size / 2}
              width={handle.size}
              height={handle.size}
              fill={selection.handleFill}
              stroke={selection.handleOutline}
              vectorEffect="non-scaling-stroke"
            />
          ))}
        </g>
      ) : null}
    </svg>
  );
}
