export interface BoxCrop {
  top: number;
  right: number;
  bottom: number;
  left: number;
}

/** The Editor's working form of one box. */
export interface BoxPose {
  enabled: boolean;
  source: number;
  x: number;
  y: number;
  size: number;
  crop: BoxCrop;
}

/** The geometry part of a pose; the only part the conversions use. */
export type BoxGeometry = Pick<BoxPose, 'x' | 'y' | 'size' | 'crop'>;

/** The stored form of one box (presets, show files, recall requests, motion records). */
export interface BoxRecord {
  id: number;
  enabled: boolean;
  source: number;
  x: number;
  y: number;
  size: number;
  cropTop: number;
  cropRight: number;
  cropBottom: number;
  cropLeft: number;
  [member: string]: unknown;
}

/** A box record as it may be read: the four crop members or a nested crop object. */
export type IncomingBoxRecord = Partial<BoxRecord> & { crop?: BoxCrop; [member: string]: unknown };

export interface SuperSourceRecord {
  id: number;
  boxes: BoxRecord[];
  [member: string]: unknown;
}

/** A rectangle in stage pixels, unrounded, top growing downwards. */
export interface StageRect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface GridSettings {
  widescreenGridSubdivisions: number;
  squareGridSubdivisions: number;
  squareGrid: boolean;
}

export interface CropAspect {
  width: number;
  height: number;
  linked: boolean;
}

export type Edge = 'left' | 'right' | 'top' | 'bottom';
