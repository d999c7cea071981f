import type { PresetRecord } from '../client/records';
import type { ServiceClient } from '../client/service';
import { fail, ok, type Result } from '../util/result';

/**
 * The full record of every preset, asked for all at once and kept in the order given. The first
 * failure in that order is the one reported.
 */
export async function gatherRecords(client: Pick<ServiceClient, 'getPreset'>, ids: readonly string[]): Promise<Result<PresetRecord[]>> {
  const answers = await Promise.all(ids.map((id) => client.getPreset(id)));
  const records: PresetRecord[] = [];
  for (const answer of answers) {
    if (!answer.ok) return fail(answer.error);
    records.push(answer.value);
  }
  return ok(records);
}
