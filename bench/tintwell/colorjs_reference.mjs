// The reference for the CSS color benchmark: what `tintwell --format all -` does, done by
// colorjs.io: each line read as a CSS color, brought into sRGB by the CSS gamut mapping, made
// bytes, and printed in the ten notations, one line each.
import Color from "colorjs.io";
import { readFileSync, writeSync } from "fs";

const lines = readFileSync(0, "utf8").split("\n");
const out = [];
const clamp = (v) => Math.min(1, Math.max(0, v || 0));
for (const line of lines) {
    if (!line.trim())
        continue;
    let color;
    try {
        color = new Color(line);
    } catch (e) {
        process.stderr.write(`tintwell: ${line}: ${e.message}\n`);
        continue;
    }
    const mapped = color.to("srgb").toGamut({ space: "srgb", method: "css" });
    const bytes = mapped.coords.map((v) => Math.round(clamp(v) * 255));
    const rgb = new Color("srgb", bytes.map((v) => v / 255));
    out.push(rgb.toString({ format: "hex", collapse: false }),
             `rgb(${bytes.join(" ")})`,
             `rgb(${bytes.map((v) => +(v / 2.55).toFixed(1) + "%").join(" ")})`,
             rgb.to("hsl").toString({ precision: 4 }),
             rgb.to("hwb").toString({ precision: 4 }),
             rgb.to("lab").toString({ precision: 4 }),
             rgb.to("lch").toString({ precision: 5 }),
             rgb.to("oklab").toString({ precision: 4 }),
             rgb.to("oklch").toString({ precision: 4 }),
             rgb.to("p3").toString({ precision: 4 }));
    if (out.length >= 10000) {
        writeSync(1, out.join("\n") + "\n");
        out.length = 0;
    }
}
if (out.length)
    writeSync(1, out.join("\n") + "\n");
