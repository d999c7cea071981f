import type { Canvas } from 'fabric';

/**
 * What a canvas draws under everything else and that changes only with its size or settings (the
 * stage's background and grid), drawn once into a layer of the canvas's own backing size and copied,
 * pixel for pixel, at the start of every render. The layer is drawn by the same operations the canvas
 * would use, so the stage looks exactly as if the lines were objects of the canvas.
 */
export interface StaticLayer {
  /** Draws what `draw` draws, in the canvas's own coordinates, over the background from the next render on. */
  setDrawing(draw: (ctx: CanvasRenderingContext2D) => void): void;
  dispose(): void;
}

/** `background` is an opaque colour: the layer stands in for the canvas's clearing too. */
export function installStaticLayer(canvas: Canvas, background: string): StaticLayer {
  let draw: (ctx: CanvasRenderingContext2D) => void = () => {};
  let layer: HTMLCanvasElement | null = null;
  /** What the layer was drawn for: none when it must be drawn again. */
  let drawnFor: number[] | null = null;
  let firstRender = true;

  function paint(ctx: CanvasRenderingContext2D): void {
    ctx.fillStyle = background;
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    ctx.save();
    ctx.transform(...canvas.viewportTransform);
    draw(ctx);
    ctx.restore();
  }

  const onRender = ({ ctx }: { ctx: CanvasRenderingContext2D }) => {
    const element = canvas.getElement();
    // An export renders into a context of its own: it gets the layer drawn afresh.
    if (ctx !== canvas.getContext()) return paint(ctx);
    // The first frame paints the canvas itself, as the layer would be painted: the layer's own
    // backing store is made on the next render, so the stage's first frame never waits for it.
    if (firstRender) {
      firstRender = false;
      return paint(ctx);
    }
    const base = ctx.getTransform();
    const key = [element.width, element.height, ...canvas.viewportTransform, base.a, base.d, base.e, base.f];
    const drawn = drawnFor;
    if (!layer || !drawn || key.some((value, i) => value !== drawn[i])) {
      layer ??= document.createElement('canvas');
      layer.width = element.width;
      layer.height = element.height;
      const layerContext = layer.getContext('2d')!;
      layerContext.setTransform(base);
      layerContext.imageSmoothingEnabled = ctx.imageSmoothingEnabled;
      paint(layerContext);
      drawnFor = key;
    }
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.drawImage(layer, 0, 0);
    ctx.restore();
  };
  canvas.on('before:render', onRender);

  // The layer is opaque and covers the whole canvas, so the canvas's own clearing before each of
  // its renders only costs a pass over every pixel that the layer then overwrites.
  const clearContext = canvas.clearContext;
  canvas.clearContext = function (this: Canvas, ctx: CanvasRenderingContext2D) {
    if (ctx !== this.getContext()) clearContext.call(this, ctx);
  };

  return {
    setDrawing(next) {
      draw = next;
      drawnFor = null;
    },
    dispose() {
      canvas.off('before:render', onRender);
      canvas.clearContext = clearContext;
      layer = null;
    },
  };
}
