// The simulator's text meshes (MSHX1) read for the live page's scene, and
// the mesh-group animations a vessel defines applied to them. Plain data in,
// plain data out: the scene turns it into three.js objects.
(function () {
  'use strict';
  const koba = window.koba = window.koba || {};
  const MAX_VERTICES = 1000000;  // per group; a shelter has a few thousand

  // A mesh file's text: {groups: [{material, texture, positions, normals,
  // indices}], materials: [{name, diffuse: [r, g, b, a]}]}. Throws an Error
  // naming the line of the first thing that is not of the format.
  koba.parseMesh = function (text) {
    const lines = text.split(/\r?\n/);
    let at = 0;
    const fail = what => { throw new Error('mesh line ' + (at + 1) + ': expected ' + what); };
    const next = () => {
      while (at < lines.length && lines[at].trim() === '') at++;
      return at < lines.length ? lines[at].trim() : null;
    };
    const ended = () => {
      let last = lines.length;
      while (last > 0 && lines[last - 1].trim() === '') last--;
      throw new Error('mesh: the file ends after line ' + last + ', expected more');
    };
    const words = () => next() === null ? ended() : lines[at].trim().split(/\s+/);
    const count = (w, i, limit, what) => {
      const n = Number(w[i]);
      if (!Number.isInteger(n) || n < 0 || n > limit) fail(what + ' (0 to ' + limit + ')');
      return n;
    };
    if (next() !== 'MSHX1') fail('MSHX1');
    at++;
    let w = words();
    if (w[0] !== 'GROUPS') fail('GROUPS n');
    const ngroups = count(w, 1, 10000, 'a number of groups');
    at++;
    const groups = [];
    for (let g = 0; g < ngroups; g++) {
      const group = {material: 0, texture: 0};
      for (;;) {  // the group's flags up to its geometry
        w = words();
        if (w[0] === 'GEOM') break;
        if (w[0] === 'MATERIAL') group.material = count(w, 1, 100000, 'a material index');
        else if (w[0] === 'TEXTURE') group.texture = count(w, 1, 100000, 'a texture index');
        else if (!/^[A-Z_]+$/.test(w[0])) fail('GEOM nv nt of group ' + g);
        at++;
      }
      const nv = count(w, 1, MAX_VERTICES, 'a number of vertices');
      const nt = count(w, 2, 2 * MAX_VERTICES, 'a number of triangles');
      at++;
      const positions = new Float32Array(3 * nv), normals = new Float32Array(3 * nv);
      for (let i = 0; i < nv; i++) {
        w = words();
        if (w.length < 3) fail('x y z [nx ny nz [u v]] of vertex ' + i);
        for (let k = 0; k < 3; k++) {
          const p = Number(w[k]), n = w.length >= 6 ? Number(w[k + 3]) : 0;
          if (!Number.isFinite(p) || !Number.isFinite(n)) fail('numbers for vertex ' + i);
          positions[3 * i + k] = p;
          normals[3 * i + k] = n;
        }
        at++;
      }
      const indices = new Uint32Array(3 * nt);
      for (let i = 0; i < nt; i++) {
        w = words();
        for (let k = 0; k < 3; k++) indices[3 * i + k] = count(w, k, nv - 1, 'vertex indices of triangle ' + i);
        at++;
      }
      group.positions = positions;
      group.normals = normals;
      group.indices = indices;
      groups.push(group);
    }
    // MATERIALS n, their names, then per material its name and four colour
    // lines (diffuse, ambient, specular, emissive). Missing: grey.
    const materials = [];
    if (next() !== null && words()[0] === 'MATERIALS') {
      const n = count(words(), 1, 100000, 'a number of materials');
      at++;
      for (let i = 0; i < n; i++) { materials.push({name: words().join(' '), diffuse: [0.7, 0.7, 0.7, 1]}); at++; }
      for (let i = 0; i < n && next() !== null; i++) {
        w = words();
        if (w[0] !== 'MATERIAL') break;
        at++;
        const c = words().map(Number);
        if (c.length >= 3 && c.slice(0, 3).every(Number.isFinite)) materials[i].diffuse = [c[0], c[1], c[2], c.length > 3 ? c[3] : 1];
        at += 4;
      }
    }
    return {groups: groups, materials: materials};
  };

  // Where an animation component puts a vertex at state s, relative to the
  // mesh as stored (which shows the animation's initial state): the part of
  // the component's range passed at s against the part passed initially.
  function progress(c, s) {
    if (c.to === c.from) return s >= c.to ? 1 : 0;
    return Math.min(1, Math.max(0, (s - c.from) / (c.to - c.from)));
  }

  // The positions of group g of mesh m with every animation of the vessel
  // at its state: base is the stored positions, the result a new array (or
  // base itself when no component moves that group).
  koba.animatedPositions = function (base, m, g, animations) {
    let out = base;
    for (const a of animations || []) {
      for (const c of a.components || []) {
        if (c.mesh !== m || !c.groups.includes(g)) continue;
        const now = progress(c, a.state), then = progress(c, a.initial);
        if (now === then) continue;
        if (out === base) out = Float32Array.from(base);
        if (c.shift) {
          const d = c.shift.map(v => v * (now - then));
          for (let i = 0; i < out.length; i += 3) { out[i] += d[0]; out[i + 1] += d[1]; out[i + 2] += d[2]; }
        } else if (c.scale) {
          const f = c.scale.map(k => (1 + (k - 1) * now) / (1 + (k - 1) * then));
          for (let i = 0; i < out.length; i += 3)
            for (let k = 0; k < 3; k++) out[i + k] = c.ref[k] + (out[i + k] - c.ref[k]) * f[k];
        }
      }
    }
    return out;
  };
})();
