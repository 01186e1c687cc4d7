// The live page's 3D scene (three.js): the shelter the scene follows, drawn
// from its own meshes with the animation states its module set, its lights,
// door and covers, the people walking and the ships around it, and the
// body's ground below. Two views: the airlock camera (the shelter's camera
// offset and direction) and an outside camera that follows the shelter and
// turns and zooms with the mouse. The simulator's frame is left-handed
// (x right, y up, z forward); three.js's is right-handed: z is turned round.
(function () {
  'use strict';
  const koba = window.koba = window.koba || {};

  // Sizes of the figures the page draws for what has no mesh, m.
  const PERSON_HEIGHT = 1.8;
  const FOLLOW = [0, 0.644, 0];  // the outside camera looks at the shelter's middle

  koba.createScene = function (canvas, labels) {
    if (!window.THREE) return null;
    const T = window.THREE;
    let renderer;
    try {
      renderer = new T.WebGLRenderer({canvas: canvas, antialias: false, logarithmicDepthBuffer: true});
    } catch (e) {
      return null;  // no WebGL here: the page shows the HUD over a plain view
    }
    renderer.setPixelRatio(1);
    const scene = new T.Scene();
    scene.background = new T.Color(0x000000);
    scene.add(new T.AmbientLight(0xffffff, 0.45));
    const sun = new T.DirectionalLight(0xffffff, 0.9);
    scene.add(sun);
    scene.add(sun.target);
    const airlock = new T.PerspectiveCamera(60, 16 / 10, 0.05, 2e7);
    const outside = new T.PerspectiveCamera(50, 16 / 10, 0.05, 2e7);
    const ground = new T.Mesh(new T.PlaneBufferGeometry(1, 1), new T.MeshLambertMaterial({color: 0x77756f}));
    scene.add(ground);
    const grid = new T.GridHelper(400, 40, 0x5a5955, 0x66645f);
    scene.add(grid);

    const v3 = a => new T.Vector3(a[0], a[1], -a[2]);  // the simulator's frame to three.js's
    const objects = new Map();  // vessel id -> what is drawn of it
    const meshes = new Map();   // mesh name -> Promise of the parsed mesh, null when there is none
    const state = {
      view: 'airlock', up: new T.Vector3(0, 1, 0), frame: null, t: 0,
      orbit: {azimuth: 0.6, elevation: 0.3, distance: 12},
      frames: 0, frameTimes: [],
    };

    function loadMesh(name) {
      if (!meshes.has(name)) {
        meshes.set(name, fetch('/mesh/' + encodeURIComponent(name))
          .then(r => r.ok ? r.text() : null)
          .then(t => t === null ? null : koba.parseMesh(t))
          .catch(e => { console.warn('mesh ' + name + ': ' + e.message); return null; }));
      }
      return meshes.get(name);
    }

    // A parsed mesh as three.js objects, one per group; each keeps its
    // stored positions so that animations move it from there.
    function meshObject(parsed, index) {
      const group = new T.Group();
      parsed.groups.forEach((g, gi) => {
        const geo = new T.BufferGeometry();
        const pos = Float32Array.from(g.positions), nor = Float32Array.from(g.normals);
        for (let i = 2; i < pos.length; i += 3) { pos[i] = -pos[i]; nor[i] = -nor[i]; }
        geo.setAttribute('position', new T.BufferAttribute(pos, 3));
        geo.setAttribute('normal', new T.BufferAttribute(nor, 3));
        // Turning z round mirrors the mesh: each triangle's order is turned too.
        const idx = Uint32Array.from(g.indices);
        for (let i = 0; i < idx.length; i += 3) { const a = idx[i + 1]; idx[i + 1] = idx[i + 2]; idx[i + 2] = a; }
        geo.setIndex(new T.BufferAttribute(idx, 1));
        if (!g.normals.some(x => x !== 0)) geo.computeVertexNormals();
        const m = parsed.materials[g.material - 1];
        const c = m ? m.diffuse : [0.75, 0.72, 0.62, 1];
        const mat = new T.MeshLambertMaterial({color: new T.Color(c[0], c[1], c[2]), side: T.DoubleSide});
        const mesh = new T.Mesh(geo, mat);
        mesh.userData = {mesh: index, group: gi, base: g.positions};
        group.add(mesh);
      });
      return group;
    }

    // The shelter's build when its mesh file is not there: boxes in the
    // mesh's own groups (0 the hull, 1 and 2 the end walls, 3 the floor), so
    // that the module's animation unfolds it all the same.
    function box(cx, cy, cz, sx, sy, sz) {
      const g = new T.BoxBufferGeometry(sx, sy, sz).toNonIndexed();
      const p = g.attributes.position.array, n = g.attributes.normal.array;
      const positions = new Float32Array(p.length), normals = new Float32Array(n.length);
      for (let i = 0; i < p.length; i += 3) {
        positions[i] = p[i] + cx; positions[i + 1] = p[i + 1] + cy; positions[i + 2] = -(p[i + 2]) + cz;
        normals[i] = n[i]; normals[i + 1] = n[i + 1]; normals[i + 2] = -n[i + 2];
      }
      const indices = new Uint32Array(p.length / 3);
      for (let i = 0; i < indices.length; i += 3) { indices[i] = i; indices[i + 1] = i + 2; indices[i + 2] = i + 1; }
      return {positions: positions, normals: normals, indices: indices};
    }
    function fallbackShelter(fired) {
      const groups = [box(0, 0.644, 0, 2.0, 1.94, 2.8), box(0, 0.644, 1.39, 1.9, 1.84, 0.06),
                      box(0, 0.644, -1.39, 1.9, 1.84, 0.06), box(0, -0.3, 0, 2.0, 0.05, 2.8)];
      groups.forEach((g, i) => { g.material = i === 0 ? 1 : 2; });
      return {groups: groups, materials: fired ?
        [{diffuse: [0.16, 0.13, 0.11, 1]}, {diffuse: [0.1, 0.08, 0.07, 1]}] :
        [{diffuse: [0.92, 0.55, 0.16, 1]}, {diffuse: [0.82, 0.82, 0.78, 1]}]};
    }

    function figure(color) {
      const g = new T.Group();
      const mat = new T.MeshLambertMaterial({color: color});
      const body = new T.Mesh(new T.CylinderBufferGeometry(0.22, 0.26, 1.25, 12), mat);
      body.position.y = 0.63;
      const head = new T.Mesh(new T.SphereBufferGeometry(0.19, 12, 8), new T.MeshLambertMaterial({color: 0xdddddd}));
      head.position.y = 1.5;
      g.add(body, head);
      return g;
    }
    // A ship: a hull with its nose at its docking port (length from the
    // port's place, or its size), forward along its z axis.
    function ship(v) {
      const front = v.scene.port && v.scene.port.p[2] > 1 ? v.scene.port.p[2] : Math.max(2, (v.scene.size || 5) / 2);
      const tail = -0.6 * front, nose = Math.min(1.3, front - tail);
      const g = new T.Group();
      const body = new T.Mesh(new T.CylinderBufferGeometry(1.0, 1.1, front - nose - tail, 16),
                              new T.MeshLambertMaterial({color: 0xd8dce4}));
      body.rotation.x = Math.PI / 2;
      body.position.z = -(tail + front - nose) / 2;
      const cone = new T.Mesh(new T.ConeBufferGeometry(1.0, nose, 16), new T.MeshLambertMaterial({color: 0x3a6fd0}));
      cone.rotation.x = -Math.PI / 2;
      cone.position.z = -(front - nose / 2);
      const stripe = new T.Mesh(new T.CylinderBufferGeometry(1.12, 1.12, 0.4, 16), new T.MeshLambertMaterial({color: 0xd04030}));
      stripe.rotation.x = Math.PI / 2;
      stripe.position.z = body.position.z;
      g.add(body, cone, stripe);
      return g;
    }
    function box3(s) {
      return new T.Mesh(new T.BoxBufferGeometry(s, s, s), new T.MeshLambertMaterial({color: 0x888888}));
    }
    function cover(size) {
      const g = new T.Group();
      const m = new T.Mesh(new T.BoxBufferGeometry(size * 0.9, size * 0.35, size * 1.6),
                           new T.MeshLambertMaterial({color: 0x9a6a2a}));
      g.add(m);
      return g;
    }

    function kindOf(v) {
      if (v.shelter) return 'shelter';
      if (/^ZEmo_/.test(v.name) && v.class === 'ZEmo') return 'walker';
      if (/KOBA_Cargo/i.test(v.class)) return 'cover';
      if (/rescue/i.test(v.class)) return 'ship';
      return 'other';
    }

    function makeLabel(text, kind) {
      const el = document.createElement('div');
      el.className = 'scene-label scene-label-' + kind;
      el.textContent = text;
      labels.appendChild(el);
      return el;
    }

    function newObject(v) {
      const kind = kindOf(v);
      const o = {kind: kind, root: new T.Group(), parts: [], meshNames: '', lights: [], door: null, label: null};
      scene.add(o.root);
      // What has no mesh file is drawn as a simple shape, until its file comes.
      const shape = o.fallback = kind === 'walker' ? figure(0xf08a24) : kind === 'ship' ? ship(v) :
        kind === 'cover' ? cover(v.scene.size || 1.2) : kind === 'other' ? box3(Math.max(0.5, Math.min(v.scene.size || 1, 20))) : null;
      if (shape) o.root.add(shape);
      if (kind === 'walker') {
        o.label = makeLabel(v.name.replace(/^ZEmo_/, ''), kind);
      } else if (kind === 'ship' || kind === 'other') {
        o.label = makeLabel(v.name, kind);
      } else if (kind === 'shelter') {
        o.label = makeLabel(v.name, kind);
        // The airlock's round door, in the docking ring.
        const door = new T.Mesh(new T.CircleBufferGeometry(0.21, 24), new T.MeshBasicMaterial({color: 0x101010, side: T.DoubleSide}));
        o.door = door;
        o.root.add(door);
      }
      objects.set(v.id, o);
      return o;
    }

    // The meshes a vessel lists, each drawn from its file once it came (or
    // from the page's own build of a shelter when there is no file).
    function updateMeshes(o, v) {
      const names = v.scene.meshes.map(m => m.name).join('\n');
      if (names !== o.meshNames) {
        o.meshNames = names;
        for (const p of o.parts) o.root.remove(p.object);
        o.parts = v.scene.meshes.map((m, i) => {
          const part = {object: new T.Group(), index: i};
          o.root.add(part.object);
          const fallback = o.kind === 'shelter' ? fallbackShelter(/fired/i.test(m.name)) : null;
          loadMesh(m.name).then(parsed => {
            const use = parsed || fallback;
            if (!use) return;
            if (parsed && o.fallback) { o.root.remove(o.fallback); o.fallback = null; }
            part.object.add(meshObject(use, i));
            part.animated = '';
            if (o.last) animate(o, o.last);
          });
          return part;
        });
      }
      v.scene.meshes.forEach((m, i) => { if (o.parts[i]) o.parts[i].object.visible = m.visible; });
    }

    function animate(o, v) {
      const key = JSON.stringify(v.scene.anim.map(a => a.state));
      for (const part of o.parts) {
        if (part.animated === key) continue;
        part.animated = key;
        part.object.traverse(mesh => {
          if (!mesh.isMesh || !mesh.userData.base) return;
          const p = koba.animatedPositions(mesh.userData.base, mesh.userData.mesh, mesh.userData.group, v.scene.anim);
          const attr = mesh.geometry.attributes.position;
          for (let i = 0; i < p.length; i += 3) { attr.array[i] = p[i]; attr.array[i + 1] = p[i + 1]; attr.array[i + 2] = -p[i + 2]; }
          attr.needsUpdate = true;
          mesh.geometry.computeBoundingSphere();
        });
      }
      if (o.door) {
        // The door sits at the docking port in the front wall (group 1 of
        // mesh 0), wherever the unfolding has the wall.
        const port = v.scene.port ? v.scene.port.p : [0, 0.625, 1.42];
        const at = koba.animatedPositions(Float32Array.from([port[0], port[1], port[2] + 0.002]), 0, 1, v.scene.anim);
        o.door.position.copy(v3(at));
        const open = v.inflation >= 1 && !v.cryogenic && !v.destroyed;
        o.door.material.color.setHex(open ? 0x050505 : 0x9a9a92);
        o.door.visible = !v.destroyed;
        o.doorOpen = open;
      }
    }

    function updateLights(o, v) {
      const bs = v.scene.beacons;
      while (o.lights.length < bs.length) {
        const m = new T.Mesh(new T.SphereBufferGeometry(1, 10, 8), new T.MeshBasicMaterial({color: 0x000000}));
        o.root.add(m);
        o.lights.push(m);
      }
      bs.forEach((b, i) => {
        const m = o.lights[i];
        m.position.copy(v3(b.p));
        m.scale.setScalar(Math.max(0.06, b.size));
        const lit = b.on && (!(b.period > 0) || ((state.t - b.tofs) % b.period + b.period) % b.period < Math.max(b.duration, 0.15));
        const k = lit ? 1 : 0.12;
        m.material.color.setRGB(b.c[0] * k, b.c[1] * k, b.c[2] * k);
        m.userData.lit = lit;
        m.visible = !v.destroyed;
      });
    }

    // A vessel docked to the shelter is drawn with the ports mated, as the
    // simulator shows a docked pair (the stand-in keeps them where they were):
    // its approach direction against the shelter's, their rotations along.
    function mated(v, centre) {
      const a = v.scene.port, b = centre.scene.port;
      if (!a || !b) return null;
      const basis = (dir, rot) => {
        const d = v3(dir).normalize(), r = v3(rot).projectOnPlane(d).normalize();
        return new T.Matrix4().makeBasis(d, r, new T.Vector3().crossVectors(d, r));
      };
      const mine = basis(a.dir, a.rot), theirs = basis(b.dir.map(x => -x), b.rot);
      const rot = theirs.multiply(mine.transpose());
      const q = new T.Quaternion().setFromRotationMatrix(rot);
      const p = v3(b.p).sub(v3(a.p).applyQuaternion(q));
      return {p: p, q: q};
    }

    function place(o, v, centre) {
      const r = v.scene.r;
      // S r S with S = diag(1, 1, -1): the rotation in three.js's frame.
      const m = new T.Matrix4().set(r[0], r[1], -r[2], 0, r[3], r[4], -r[5], 0, -r[6], -r[7], r[8], 0, 0, 0, 0, 1);
      let p = v3(v.scene.p), q = new T.Quaternion().setFromRotationMatrix(m);
      const dock = centre && v.scene.docked === centre.id && v.id !== centre.id ? mated(v, centre) : null;
      if (dock) {
        // It comes in over a second and a half of the page's time.
        if (!o.dockedAt) o.dockedAt = {t: performance.now(), p: o.root.position.clone(), q: o.root.quaternion.clone()};
        const k = Math.min(1, (performance.now() - o.dockedAt.t) / 1500);
        p = o.dockedAt.p.clone().lerp(dock.p, k);
        q = o.dockedAt.q.clone().slerp(dock.q, k);
        o.docking = k < 1 ? v : null;
      } else {
        o.dockedAt = null;
        o.docking = null;
      }
      o.root.position.copy(p);
      o.root.quaternion.copy(q);
    }

    function update(w) {
      const f = w.scene;
      state.frame = f;
      state.t = w.t;
      state.world = w;
      if (!f) return;
      state.up.copy(v3(f.up)).normalize();
      const alt = Math.max(0, f.altitude);
      // The ground: a wide plane across "up", the body's surface below the
      // shelter; grey on the Moon, green-brown on the Earth.
      const size = Math.max(4000, alt * 40);
      ground.scale.set(size, size, 1);
      const below = state.up.clone().multiplyScalar(-(alt + 0.001));
      ground.position.copy(below);
      ground.quaternion.setFromUnitVectors(new T.Vector3(0, 0, 1), state.up);
      grid.position.copy(below.clone().addScaledVector(state.up, 0.02));
      grid.quaternion.setFromUnitVectors(new T.Vector3(0, 1, 0), state.up);
      grid.visible = alt < 2000;
      const earth = f.body === 'Earth';
      ground.material.color.setHex(earth ? 0x4d5f3a : 0x77756f);
      scene.background.setHex(earth ? (alt < 40000 ? 0x5a86c0 : 0x0a1430) : 0x000000);
      sun.position.copy(state.up.clone().multiplyScalar(10).add(new T.Vector3(6, 0, 4)));
      const seen = new Set();
      const centre = w.vessels.find(v => v.id === f.centre && v.scene);
      state.centre = centre;
      for (const v of w.vessels) {
        if (!v.scene) continue;
        seen.add(v.id);
        const o = objects.get(v.id) || newObject(v);
        o.last = v;
        place(o, v, centre);
        if (o.kind === 'shelter') {
          updateMeshes(o, v);
          animate(o, v);
          updateLights(o, v);
          if (o.label) o.label.textContent = v.name + (v.destroyed ? ' (destroyed)' : '');
        } else if (v.scene.meshes.length && o.kind !== 'walker') {
          updateMeshes(o, v);
        }
      }
      for (const [id, o] of objects) {
        if (seen.has(id)) continue;
        scene.remove(o.root);
        if (o.label) o.label.remove();
        objects.delete(id);
      }
      placeCameras();
    }

    function placeCameras() {
      const f = state.frame;
      const up = state.up;
      if (f) {
        const c = v3(f.camera.offset), d = v3(f.camera.direction);
        airlock.position.copy(c);
        airlock.up.set(0, 1, 0);
        airlock.lookAt(c.clone().add(d));
      }
      // The outside camera turns about "up" around the shelter's middle.
      const target = v3(FOLLOW);
      const fwd = new T.Vector3(0, 0, -1).projectOnPlane(up).normalize();
      if (fwd.lengthSq() < 0.5) fwd.set(1, 0, 0);
      const right = new T.Vector3().crossVectors(fwd, up).normalize();
      const o = state.orbit;
      const dir = fwd.clone().multiplyScalar(Math.cos(o.elevation) * Math.cos(o.azimuth))
        .addScaledVector(right, Math.cos(o.elevation) * Math.sin(o.azimuth))
        .addScaledVector(up, Math.sin(o.elevation));
      outside.position.copy(target.clone().addScaledVector(dir, o.distance));
      outside.up.copy(up);
      outside.lookAt(target);
    }

    // The mouse on the outside view: drag turns, the wheel zooms.
    let drag = null;
    canvas.addEventListener('pointerdown', e => { drag = {x: e.clientX, y: e.clientY}; canvas.setPointerCapture(e.pointerId); });
    canvas.addEventListener('pointermove', e => {
      if (!drag || state.view !== 'outside') return;
      state.orbit.azimuth -= (e.clientX - drag.x) * 0.008;
      state.orbit.elevation = Math.min(1.5, Math.max(-0.05, state.orbit.elevation + (e.clientY - drag.y) * 0.006));
      drag = {x: e.clientX, y: e.clientY};
      placeCameras();
    });
    canvas.addEventListener('pointerup', () => { drag = null; });
    canvas.addEventListener('wheel', e => {
      if (state.view !== 'outside') return;
      e.preventDefault();
      state.orbit.distance = Math.min(2000, Math.max(3, state.orbit.distance * Math.exp(e.deltaY * 0.001)));
      placeCameras();
    }, {passive: false});

    function resize() {
      const w = canvas.clientWidth, h = canvas.clientHeight;
      if (!w || !h) return;
      if (canvas.width !== w || canvas.height !== h) renderer.setSize(w, h, false);
      for (const c of [airlock, outside]) { c.aspect = w / h; c.updateProjectionMatrix(); }
    }

    function drawLabels(camera) {
      const w = canvas.clientWidth, h = canvas.clientHeight;
      for (const o of objects.values()) {
        if (!o.label) continue;
        const p = o.root.position.clone().addScaledVector(state.up, o.kind === 'walker' ? PERSON_HEIGHT + 0.3 : 2.6);
        p.project(camera);
        const shown = p.z < 1 && Math.abs(p.x) < 1.1 && Math.abs(p.y) < 1.1 &&
                      !(state.view === 'airlock' && o.kind === 'shelter' && o.last && o.last.id === state.frame.centre);
        o.label.hidden = !shown;
        if (shown) o.label.style.transform = 'translate(' + ((p.x + 1) / 2 * w).toFixed(0) + 'px,' + ((1 - p.y) / 2 * h).toFixed(0) + 'px)';
      }
    }

    function frame() {
      resize();
      // The lights blink with the simulated clock; a docking ship comes in.
      for (const o of objects.values()) {
        if (o.kind === 'shelter' && o.last) updateLights(o, o.last);
        if (o.docking) place(o, o.docking, state.centre);
      }
      const camera = state.view === 'airlock' ? airlock : outside;
      renderer.render(scene, camera);
      drawLabels(camera);
      const now = performance.now();
      state.frames++;
      state.frameTimes.push(now);
      while (state.frameTimes.length && state.frameTimes[0] < now - 1000) state.frameTimes.shift();
      requestAnimationFrame(frame);
    }
    requestAnimationFrame(frame);

    return {
      update: update,
      setView: view => { state.view = view; placeCameras(); },
      view: () => state.view,
      orbit: state.orbit,
      stats: () => ({frames: state.frames, fps: state.frameTimes.length}),
      // Where a vessel is in the view: the view drawn with and without it,
      // the pixels that differ; their count, and a coarse map of them
      // (80 x 50 cells, "1" where any pixel of the cell is the vessel's).
      coverage: id => {
        const o = objects.get(id);
        if (!o) return null;
        const camera = state.view === 'airlock' ? airlock : outside;
        const gl = renderer.getContext();
        const read = () => {
          renderer.render(scene, camera);
          const buf = new Uint8Array(gl.drawingBufferWidth * gl.drawingBufferHeight * 4);
          gl.readPixels(0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight, gl.RGBA, gl.UNSIGNED_BYTE, buf);
          return buf;
        };
        const with_ = read();
        o.root.visible = false;
        const without = read();
        o.root.visible = true;
        const w = gl.drawingBufferWidth, h = gl.drawingBufferHeight, cells = new Uint8Array(80 * 50);
        let n = 0;
        for (let i = 0; i < with_.length; i += 4) {
          if (Math.abs(with_[i] - without[i]) + Math.abs(with_[i + 1] - without[i + 1]) + Math.abs(with_[i + 2] - without[i + 2]) <= 24) continue;
          n++;
          const px = (i / 4) % w, py = Math.floor(i / 4 / w);
          cells[Math.floor(py * 50 / h) * 80 + Math.floor(px * 80 / w)] = 1;
        }
        return {pixels: n, cells: cells.join('')};
      },
      // What is drawn of a vessel, for the tests and the map.
      drawn: id => {
        const o = objects.get(id);
        if (!o) return null;
        return {kind: o.kind, parts: o.parts.map(p => ({visible: p.object.visible, loaded: p.object.children.length > 0})),
                lights: o.lights.map(m => !!m.userData.lit), doorOpen: !!o.doorOpen,
                at: o.root.position.toArray().map(x => Math.round(x * 100) / 100)};
      },
    };
  };

  // The top-down map: the shelter at the middle, its front up, every other
  // vessel a dot with its name and distance, rings at a round distance.
  koba.drawMap = function (svg, w) {
    const NS = 'http://www.w3.org/2000/svg';
    const S = 200, C = S / 2;
    svg.setAttribute('viewBox', '0 0 ' + S + ' ' + S);
    while (svg.firstChild) svg.removeChild(svg.firstChild);
    const add = (name, attrs, text) => {
      const e = document.createElementNS(NS, name);
      for (const k in attrs) e.setAttribute(k, attrs[k]);
      if (text !== undefined) e.textContent = text;
      svg.appendChild(e);
      return e;
    };
    const f = w.scene;
    if (!f) return;
    const up = f.up;
    // Horizontal coordinates: x right, z forward, "up" taken out.
    const flat = p => {
      const d = p[0] * up[0] + p[1] * up[1] + p[2] * up[2];
      return [p[0] - d * up[0], p[2] - d * up[2], Math.hypot(p[0] - d * up[0], p[1] - d * up[1], p[2] - d * up[2])];
    };
    const others = w.vessels.filter(v => v.scene && v.id !== f.centre);
    let far = 10;
    for (const v of others) far = Math.max(far, flat(v.scene.p)[2]);
    const steps = [10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000, 100000];
    const ring = steps.find(s => s >= far) || far;
    const k = (C - 14) / ring;
    add('circle', {cx: C, cy: C, r: ring * k, class: 'map-ring'});
    add('circle', {cx: C, cy: C, r: ring * k / 2, class: 'map-ring'});
    add('text', {x: C + ring * k * 0.7, y: C - ring * k * 0.7, class: 'map-scale'}, ring + ' m');
    add('rect', {x: C - 4, y: C - 5, width: 8, height: 10, class: 'map-shelter'});
    add('text', {x: C, y: C + 18, 'text-anchor': 'middle', class: 'map-name'}, f.name);
    for (const v of others) {
      const docked = v.scene.docked === f.centre;
      const [x, z, dist] = docked ? [0, 2, 0] : flat(v.scene.p);
      if (/KOBA_Cargo/i.test(v.class) && dist > ring) continue;
      const px = C + x * k, py = C - z * k;
      const walker = /^ZEmo_/.test(v.name);
      add('circle', {cx: px, cy: py, r: walker ? 3 : 4, class: walker ? 'map-walker' : 'map-vessel'});
      const name = walker ? v.name.replace(/^ZEmo_/, '') : v.name;
      if (/KOBA_Cargo/i.test(v.class)) continue;
      const left = px > C + 20;  // names on the right half read leftwards, inside the map
      add('text', {x: left ? px - 6 : px + 6, y: py + 4, 'text-anchor': left ? 'end' : 'start', class: 'map-name'},
          name + (docked ? ' docked' : ' ' + (dist < 100 ? dist.toFixed(1) : dist.toFixed(0)) + ' m'));
    }
  };
})();
