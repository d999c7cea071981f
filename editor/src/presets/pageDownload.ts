/** Offers a file's text for the user to save, named and typed. */
export type OfferDownload = (fileName: string, text: string, mediaType: string) => void;

/**
 * Offers text as the page's own download. Inside the Shell the web view hands the download to the
 * Shell, which saves it; a plain browser saves it as it does any download. The address stays valid
 * for a while, because the download is taken up only after the click has returned.
 */
export function offerPageDownload(fileName: string, text: string, mediaType: string): void {
  const address = URL.createObjectURL(new Blob([text], { type: mediaType }));
  const link = document.createElement('a');
  link.href = address;
  link.download = fileName;
  link.style.display = 'none';
  document.body.appendChild(link);
  try {
    link.click();
  } finally {
    link.remove();
    setTimeout(() => URL.revokeObjectURL(address), 60_000);
  }
}
