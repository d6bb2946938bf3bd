// sound-figures.js — does the page's copy of a sound still sound as the original does?
// Both are decoded in Chromium as the page decodes them (decodeAudioData, here into an
// OfflineAudioContext at 48 kHz), and compared by figures:
//   - the length, within 10 ms;
//   - the energy in every third-octave band from 100 Hz to 5 kHz that holds at least 1 %
//     of the original's energy, within 1.5 dB;
// and for the music, the figures it was made to: its mean sample near zero (a DC offset
// clicks at every pause), the share of its energy at 100-300 Hz (where small speakers
// still play its bass) within a point of the original's, and its loop: the step from the
// last sample back to the first no larger than the steps inside the track, the level of
// each 10 ms across the join within 1.5 dB of the original's (no gap, no dip), and the
// largest step within 10 ms of the join no more than a quarter above the original's
// there (no click). Used by the page's tests and by tools/web/sound-rates.js.
'use strict';

const RATE = 48000;

// Runs in the page (page.evaluate(measure, pairs, RATE)): each pair is [original URL,
// copy URL]; resolves to the figures of both.
async function measure(pairs, rate) {
  const decode = async (url) => {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: ${response.status}`);
    const buffer = await new OfflineAudioContext(1, 1, rate).decodeAudioData(await response.arrayBuffer());
    return buffer.getChannelData(0);
  };
  const fft = (re, im) => {
    const n = re.length;
    for (let i = 1, j = 0; i < n; ++i) {
      let bit = n >> 1;
      for (; j & bit; bit >>= 1) j ^= bit;
      j ^= bit;
      if (i < j) { [re[i], re[j]] = [re[j], re[i]]; [im[i], im[j]] = [im[j], im[i]]; }
    }
    for (let len = 2; len <= n; len <<= 1) {
      const a = -2 * Math.PI / len, wr = Math.cos(a), wi = Math.sin(a);
      for (let i = 0; i < n; i += len) {
        let cr = 1, ci = 0;
        for (let k = 0; k < len / 2; ++k) {
          const p = i + k, q = p + len / 2;
          const vr = re[q] * cr - im[q] * ci, vi = re[q] * ci + im[q] * cr;
          re[q] = re[p] - vr; im[q] = im[p] - vi;
          re[p] += vr; im[p] += vi;
          const t = cr * wr - ci * wi;
          ci = cr * wi + ci * wr;
          cr = t;
        }
      }
    }
  };
  // Power by frequency: Hann windows of 4096 samples, half overlapping, summed.
  const spectrum = (x) => {
    const N = 4096, power = new Float64Array(N / 2);
    for (let at = 0; ; at += N / 2) {
      const re = new Float64Array(N), im = new Float64Array(N);
      for (let i = 0; i < N && at + i < x.length; ++i) re[i] = x[at + i] * (0.5 - 0.5 * Math.cos(2 * Math.PI * i / N));
      fft(re, im);
      for (let k = 1; k < N / 2; ++k) power[k] += re[k] * re[k] + im[k] * im[k];
      if (at + N >= x.length) break;
    }
    return { power, hz: rate / N };
  };
  const energy = ({ power, hz }, low, high) => {
    let e = 0;
    for (let k = 1; k < power.length; ++k) if (k * hz >= low && k * hz < high) e += power[k];
    return e;
  };
  const rms = (x, from, to) => {
    let s = 0;
    for (let i = from; i < to; ++i) s += x[i] * x[i];
    return Math.sqrt(s / (to - from));
  };
  const figures = (x) => {
    const s = spectrum(x);
    const total = energy(s, 0, rate);
    const bands = [];
    for (let n = -10; n <= 7; ++n) {
      const centre = 1000 * 2 ** (n / 3);
      bands.push({ hz: Math.round(centre), energy: energy(s, centre * 2 ** (-1 / 6), centre * 2 ** (1 / 6)) });
    }
    bands.forEach((b) => { b.share = b.energy / total; });
    let sum = 0, largestStep = 0;
    for (let i = 0; i < x.length; ++i) {
      sum += x[i];
      if (i > 0) largestStep = Math.max(largestStep, Math.abs(x[i] - x[i - 1]));
    }
    // The loop's join: the last 30 ms, then the first 30 ms, as one stretch.
    const w = rate / 100;
    const ring = Float32Array.from([...x.slice(x.length - 3 * w), ...x.slice(0, 3 * w)]);
    let joinRegionStep = 0;
    for (let i = 2 * w + 1; i < 4 * w; ++i) joinRegionStep = Math.max(joinRegionStep, Math.abs(ring[i] - ring[i - 1]));
    const joinLevels = [0, 1, 2, 3, 4, 5].map((k) => rms(ring, k * w, (k + 1) * w));
    return { seconds: x.length / rate, bands, mean: sum / x.length, bass: energy(s, 100, 300) / total,
             joinStep: Math.abs(x[0] - x[x.length - 1]), largestStep, joinRegionStep, joinLevels };
  };
  const results = [];
  for (const [original, copy] of pairs) {
    results.push({ original, copy, was: figures(await decode(original)), now: figures(await decode(copy)) });
  }
  return results;
}

const dB = (ratio) => 10 * Math.log10(ratio);

// What fails for one sound's figures (an empty list: it sounds as it did).
function judge({ was, now }, music) {
  const failures = [];
  if (Math.abs(now.seconds - was.seconds) > 0.010)
    failures.push(`length ${now.seconds.toFixed(4)} s, was ${was.seconds.toFixed(4)} s`);
  was.bands.forEach((b, i) => {
    const change = dB(now.bands[i].energy / b.energy);
    if (b.share >= 0.01 && !(Math.abs(change) <= 1.5))
      failures.push(`${b.hz} Hz band (${(100 * b.share).toFixed(1)} % of the energy) ${change.toFixed(2)} dB`);
  });
  if (!music) return failures;
  if (Math.abs(now.mean) > 0.001) failures.push(`mean sample ${(now.mean * 32768).toFixed(1)} of 32768`);
  if (Math.abs(now.bass - was.bass) > 0.01)
    failures.push(`${(100 * now.bass).toFixed(1)} % of the energy at 100-300 Hz, was ${(100 * was.bass).toFixed(1)} %`);
  if (now.joinStep > now.largestStep) failures.push(`a step of ${now.joinStep.toFixed(4)} at the loop's join`);
  now.joinLevels.forEach((level, k) => {
    const change = 2 * dB(level / was.joinLevels[k]);
    if (!(Math.abs(change) <= 1.5)) failures.push(`the level ${(k - 3) * 10} to ${(k - 2) * 10} ms from the join ${change.toFixed(2)} dB`);
  });
  if (now.joinRegionStep > 1.25 * was.joinRegionStep)
    failures.push(`the largest step near the join ${now.joinRegionStep.toFixed(4)}, was ${was.joinRegionStep.toFixed(4)}`);
  return failures;
}

// One line of figures for a sound.
function describe({ was, now }, music) {
  const worst = Math.max(...was.bands.map((b, i) => (b.share >= 0.01 ? Math.abs(dB(now.bands[i].energy / b.energy)) : 0)));
  let line = `length ${now.seconds.toFixed(4)} s (was ${was.seconds.toFixed(4)}), largest band change ${worst.toFixed(2)} dB`;
  if (music) {
    line += `, mean sample ${(now.mean * 32768).toFixed(1)} (was ${(was.mean * 32768).toFixed(1)}),` +
            ` ${(100 * now.bass).toFixed(1)} % at 100-300 Hz (was ${(100 * was.bass).toFixed(1)} %),` +
            ` join step ${now.joinStep.toFixed(4)} (largest ${now.largestStep.toFixed(4)}),` +
            ` join levels ${now.joinLevels.map((l, k) => (2 * dB(l / was.joinLevels[k])).toFixed(2)).join(' ')} dB,` +
            ` largest step near the join ${now.joinRegionStep.toFixed(4)} (was ${was.joinRegionStep.toFixed(4)})`;
  }
  return line;
}

module.exports = { RATE, measure, judge, describe };
