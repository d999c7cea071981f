// The benchmarks' baseline: the Editor's own dependencies (React and fabric) and nothing else. React
// renders the heading "Box 1", a tab for each box and a stage holder; fabric draws four bare
// rectangles on a 960 x 540 stage zoomed to the holder's width, with the first one selected and
// dragged by fabric itself. A tab or a press on a rectangle selects that box and names it in the
// heading, as the Editor's do.
import { StrictMode, createElement as h, useEffect, useRef, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { Canvas, Rect } from 'fabric';

const WIDTH = 960;
const HEIGHT = 540;
// Each is placed by its centre, fabric's default; the first sits in the middle of the stage, as the
// Editor's box 1 does, and no other covers that middle.
const BOXES = [
  { left: 480, top: 270, width: 384, height: 216, fill: 'rgba(139, 94, 60, 0.18)', stroke: 'rgb(139, 94, 60)' },
  { left: 744, top: 400, width: 288, height: 162, fill: 'rgba(201, 90, 90, 0.18)', stroke: 'rgb(201, 90, 90)' },
  { left: 72, top: 60, width: 288, height: 162, fill: 'rgba(217, 143, 61, 0.18)', stroke: 'rgb(217, 143, 61)' },
  { left: 400, top: 40, width: 240, height: 135, fill: 'rgba(215, 185, 75, 0.18)', stroke: 'rgb(215, 185, 75)' },
];

// A benchmark comparing a drawing with the Editor's gives the width the Editor's stage is shown at, so
// both canvases have the same pixels to fill.
const SHOWN_WIDTH = Number(new URLSearchParams(location.search).get('width')) || null;

function Stage({ selected, onSelect }) {
  const holder = useRef(null);
  const shown = useRef(null);
  useEffect(() => {
    const host = holder.current;
    const wrapper = document.createElement('div');
    const element = document.createElement('canvas');
    wrapper.appendChild(element);
    host.appendChild(wrapper);
    const canvas = new Canvas(element, { width: WIDTH, height: HEIGHT, backgroundColor: '#0c151d', selection: false });
    const rects = BOXES.map((box) => new Rect({ ...box, strokeWidth: 3, strokeUniform: true }));
    canvas.add(...rects);
    canvas.setActiveObject(rects[0]);
    canvas.on('mouse:down', ({ target }) => {
      if (target) onSelect(rects.indexOf(target));
    });
    shown.current = { canvas, rects };
    // Drawn at the size shown, as the Editor's stage is, with the zoom mapping the stage onto it.
    const fit = () => {
      const width = host.clientWidth;
      canvas.setDimensions({ width, height: Math.round((width * HEIGHT) / WIDTH) });
      canvas.setZoom(width / WIDTH);
      canvas.calcOffset();
    };
    const observer = new ResizeObserver(fit);
    observer.observe(host);
    fit();
    canvas.requestRenderAll();
    return () => {
      observer.disconnect();
      shown.current = null;
      wrapper.remove();
      void canvas.dispose();
    };
  }, [onSelect]);
  useEffect(() => {
    const drawn = shown.current;
    if (!drawn || drawn.canvas.getActiveObject() === drawn.rects[selected]) return;
    drawn.canvas.setActiveObject(drawn.rects[selected]);
    drawn.canvas.requestRenderAll();
  }, [selected]);
  // h() is React's createElement: the ref is handed to the element, not read while rendering.
  // eslint-disable-next-line react-hooks/refs
  return h('div', { 'data-testid': 'stage', ref: holder, style: { width: SHOWN_WIDTH ? `${SHOWN_WIDTH}px` : 'min(100%, 1000px)' } });
}

function Page() {
  const [selected, setSelected] = useState(0);
  const tabs = BOXES.map((_, i) =>
    h('button', { key: i, type: 'button', 'aria-pressed': selected === i, onClick: () => setSelected(i) }, String(i + 1)),
  );
  return h(
    'main',
    null,
    h('h2', null, `Box ${selected + 1}`),
    h('div', { className: 'box-tabs', role: 'group', 'aria-label': 'Boxes' }, tabs),
    h(Stage, { selected, onSelect: setSelected }),
  );
}

createRoot(document.getElementById('root')).render(h(StrictMode, null, h(Page)));
