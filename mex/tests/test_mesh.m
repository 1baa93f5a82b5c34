function test_mesh()
  % meshAdjacency, meshPerpendiculars, meshFairGap and meshFairBend: refusals (of corners and
  % neighbour numbers outside the mesh too), neighbour order in open, closed and broken fans,
  % normals of one triangle and of a fine sphere, the pass rules, and every function against
  % the same formulas written with vector operations here; the smoothing stops on Ctrl+C.
  rand('seed', 89); randn('seed', 89);
  refusals();
  adjacency_fans();
  [F, V] = sphere_mesh(1500);
  adjacency_on_sphere(F, V);
  perpendiculars(F, V);
  fair_gap(F, V);
  fair_bend(F, V);
  interruptible(F, V);
  printf('test_mesh: all passed\n');
end

% A closed triangulated unit sphere: the convex hull of n points spread over it, every face
% wound counter-clockwise seen from outside.
function [F, V] = sphere_mesh(n)
  k = (0:n - 1)' + 0.5;
  z = 1 - 2 * k / n;
  phi = k * pi * (1 + sqrt(5));
  V = [sqrt(1 - z.^2) .* cos(phi), sqrt(1 - z.^2) .* sin(phi), z];
  F = convhulln(V);
  outward = dot(cross(V(F(:, 2), :) - V(F(:, 1), :), V(F(:, 3), :) - V(F(:, 1), :), 2), V(F(:, 1), :), 2);
  F(outward < 0, :) = F(outward < 0, [1 3 2]);
end

function args = mesh_args(F, V)
  args = {F(:, 1), F(:, 2), F(:, 3), V(:, 1), V(:, 2), V(:, 3)};
end

function refusals()
  m = mesh_args([1 2 3; 1 3 4], [0 0 0; 1 0 0; 1 1 0; 0 1 0]);
  faces = 'FA, FB and FC must be real double vectors of equal length.';
  coords = 'VX, VY and VZ must be real double vectors of equal length.';
  corner = @(f) sprintf('Face %d has a corner that is not a vertex number from 1 to 4.', f);
  ne = {[2; 3; 4], [1; 3], [1; 2; 4], [1; 3]};
  many = 'iterations must be at most 1000000.';
  % {module, message, outputs, arguments}
  cases = {
    'meshAdjacency', '6 inputs are required.', 1, m(1:5)
    'meshAdjacency', '6 inputs are required.', 1, [m {1}]
    'meshAdjacency', '1 output is required', 0, m
    'meshAdjacency', '1 output is required', 2, m
    'meshAdjacency', coords, 1, [m(1:3) {single(m{4})} m(5:6)]
    'meshAdjacency', coords, 1, [m(1:5) {m{6}(1:3)}]
    'meshAdjacency', faces, 1, [{int32(m{1})} m(2:6)]
    'meshAdjacency', faces, 1, [m(1) {[2; 3; 1]} m(3:6)]
    'meshAdjacency', corner(2), 1, [m(1:2) {[3; 5]} m(4:6)]
    'meshAdjacency', corner(1), 1, [{[0; 1]} m(2:6)]
    'meshAdjacency', corner(1), 1, [{[NaN; 1]} m(2:6)]
    'meshPerpendiculars', '6 inputs are required.', 3, m(1:5)
    'meshPerpendiculars', '3 outputs are required', 1, m
    'meshPerpendiculars', '3 outputs are required', 0, m
    'meshPerpendiculars', corner(2), 3, [m(1:2) {[3; -4]} m(4:6)]
    'meshFairGap', '8 inputs are required.', 3, [m {1}]
    'meshFairGap', '3 outputs are required', 2, [m {1, [0.5 0]}]
    'meshFairGap', 'iterations must be a number.', 3, [m {[], [0.5 0]}]
    'meshFairGap', 'iterations must be a number.', 3, [m {NaN, [0.5 0]}]
    'meshFairGap', many, 3, [m {1e6 + 1, [0.5 0]}]
    'meshFairGap', many, 3, [m {1e15, [0.5 0]}]
    'meshFairGap', many, 3, [m {Inf, [0.5 0]}]
    'meshFairGap', 'params must hold lambda and eps.', 3, [m {1, 0.5}]
    'meshFairGap', corner(2), 3, [m(1:2) {[3; 5.5]} m(4:6) {1, [0.5 0]}]
    'meshFairBend', '9 inputs are required.', 3, [m {1, 0.5}]
    'meshFairBend', '3 outputs are required', 1, [m {1, 0.5, ne}]
    'meshFairBend', 'iterations must be a number.', 3, [m {'', 0.5, ne}]
    'meshFairBend', 'iterations must be a number.', 3, [m {NaN, 0.5, ne}]
    'meshFairBend', many, 3, [m {2^31, 0.5, ne}]
    'meshFairBend', many, 3, [m {1e6 + 0.5, 0.5, ne}]
    'meshFairBend', 'lambda must be a number.', 3, [m {1, [], ne}]
    'meshFairBend', 'Ne must be a cell array.', 3, [m {1, 0.5, [2 3 4]}]
    'meshFairBend', 'Ne{2} must hold vertex numbers.', 3, [m {1, 0.5, {[2; 3], 'ab'}}]
    'meshFairBend', 'Ne{2} must hold vertex numbers.', 3, [m {1, 0.5, {[2; 3], {1}}}]
    'meshFairBend', 'Ne{1} names a vertex outside 1..4.', 3, [m {1, 0.5, {[2; 5]}}]
    'meshFairBend', 'Ne{3} names a vertex outside 1..4.', 3, [m {1, 0.5, {[], [], [0 1]}}]
    'meshFairBend', coords, 3, [m(1:3) {m{4}, m{5}(1:2), m{6}} {1, 0.5, ne}]
  };
  for c = 1:rows(cases)
    expect_error_outputs(cases{c, 1}, cases{c, 3}, cases{c, 2}, cases{c, 4}{:});
  end
  % The most passes are run (lambda 0 keeps the positions), 999999.5 rounded up to them.
  % {module, arguments after the mesh}
  limits = {
    'meshFairGap', {1e6, [0 0.1]}
    'meshFairGap', {999999.5, [0 0.1]}
    'meshFairBend', {1e6, 0, ne}
  };
  for c = 1:rows(limits)
    [x, y, z] = feval(limits{c, 1}, m{:}, limits{c, 2}{:});
    expect_near(sprintf('%s at the pass limit', limits{c, 1}), [x y z], [m{4:6}]);
  end
end

function adjacency_fans()
  % {faces, vertex, its neighbours}
  fans = {
    % a closed fan of six around vertex 1, faces in shuffled order: the ring starts at the
    % first face's pair and follows the winding
    [1 5 6; 1 2 3; 1 7 2; 1 3 4; 1 6 7; 1 4 5], 1, [5 6 7 2 3 4]
    [1 2 3; 1 3 4; 1 4 5; 1 5 6; 1 6 7; 1 7 2], 1, [2 3 4 5 6 7]
    % an open fan starts at its free end, whatever the face order
    [1 3 4; 1 2 3], 1, [2 3 4]
    [4 1 5; 3 1 4; 2 1 3], 1, [5 4 3 2]
    % a fan with a gap carries on across it
    [1 2 3; 1 4 5], 1, [2 3 4 5]
    [1 2 3; 1 4 5; 1 3 6], 1, [2 3 6 4 5]
    % two faces on the same side of an edge: the second is reached by the completion
    [1 2 3; 1 2 4], 1, [2 3 4]
    % the corners of a single triangle
    [1 2 3], 1, [2 3]
    [1 2 3], 2, [3 1]
    [1 2 3], 3, [1 2]
  };
  for c = 1:rows(fans)
    F = fans{c, 1};
    n = max(F(:)) + 1;   % and one vertex on no face
    Ne = meshAdjacency(F(:, 1), F(:, 2), F(:, 3), zeros(n, 1), zeros(n, 1), zeros(n, 1));
    expect_near(sprintf('fan %d size', c), size(Ne), [n 1]);
    expect_near(sprintf('fan %d', c), Ne{fans{c, 2}}, fans{c, 3}');
    if !isempty(Ne{n})
      error('fan %d: a vertex on no face has neighbours %s', c, mat2str(Ne{n}));
    end
  end
end

function adjacency_on_sphere(F, V)
  % Every vertex of a closed surface gets a closed ring: in the ring of a, c follows b
  % (cyclically) for every face (a, b, c), and the ring holds each neighbour once.
  Ne = meshAdjacency(mesh_args(F, V){:});
  for f = 1:rows(F)
    for r = 0:2
      a = F(f, r + 1); b = F(f, mod(r + 1, 3) + 1); c = F(f, mod(r + 2, 3) + 1);
      ring = Ne{a};
      k = find(ring == b);
      if numel(k) != 1 || ring(mod(k, numel(ring)) + 1) != c || numel(unique(ring)) != numel(ring)
        error('sphere: ring of %d is %s, face %s', a, mat2str(ring'), mat2str(F(f, :)));
      end
    end
  end
end

% The angle-weighted normals written with vector operations.
function N = perpendiculars_reference(F, V)
  unit = @(d) d ./ (sqrt(sum(d.^2, 2)) + 1e-14);
  p1 = V(F(:, 1), :); p2 = V(F(:, 2), :); p3 = V(F(:, 3), :);
  e1 = unit(p1 - p2); e2 = unit(p2 - p3); e3 = unit(p3 - p1);
  angles = acos(-[dot(e1, e3, 2), dot(e1, e2, 2), dot(e2, e3, 2)]);
  n = cross(e1, e3, 2);
  N = zeros(rows(V), 3);
  for k = 1:3
    for a = 1:3
      N(:, a) += accumarray(F(:, k), n(:, a) .* angles(:, k), [rows(V) 1]);
    end
  end
  N ./= sqrt(sum(N.^2, 2)) + 1e-14;
end

function perpendiculars(F, V)
  % One triangle: the same unit vector at its three corners, opposite to the right-hand normal.
  triangles = {
    [0 0 0; 1 0 0; 0 1 0], [0 0 -1]
    [1 0 0; 0 2 0; 0 0 3], -[6 3 2] / 7
  };
  for c = 1:rows(triangles)
    [x, y, z] = meshPerpendiculars(1, 2, 3, triangles{c, 1}(:, 1), triangles{c, 1}(:, 2), triangles{c, 1}(:, 3));
    expect_near(sprintf('triangle %d', c), [x y z], repmat(triangles{c, 2}, 3, 1), 1e-13);
  end
  % A vertex on no face keeps a zero normal.
  [x, y, z] = meshPerpendiculars(1, 2, 3, [0 1 0 5]', [0 0 1 5]', [0 0 0 5]');
  expect_near('unused vertex', [x(4) y(4) z(4)], [0 0 0]);
  % A fine sphere: every normal points to the centre.
  [G, W] = sphere_mesh(6000);
  [x, y, z] = meshPerpendiculars(mesh_args(G, W){:});
  expect_near('sphere', [x y z], -W, 5e-3);
  % A crumpled mesh (the sphere with noise, some faces turned) against the formulas.
  W = V + 0.05 * randn(size(V));
  G = F;
  G(1:7:end, :) = G(1:7:end, [2 1 3]);
  [x, y, z] = meshPerpendiculars(mesh_args(G, W){:});
  expect_near('crumpled sphere', [x y z], perpendiculars_reference(G, W), 1e-12);
  % Collinear corners far apart: no NaN where rounding carries a cosine past 1.
  [x, y, z] = meshPerpendiculars(1, 2, 3, [0 1e3 3e3]', [0 1e3 3e3]' / 3, [0 1e3 3e3]' / 7);
  if any(isnan([x; y; z]))
    error('collinear triangle: NaN normals');
  end
end

% One pass of the inverse-distance smoothing, scattered from the faces' edges.
function W = fair_gap_pass(F, V, lambda, eps)
  n = rows(V);
  sum_ = zeros(n, 3);
  weight = zeros(n, 1);
  for r = 0:2
    a = F(:, r + 1); b = F(:, mod(r + 1, 3) + 1);
    w = 1 ./ (sqrt(sum((V(a, :) - V(b, :)).^2, 2)) + eps);
    for k = 1:3
      sum_(:, k) += accumarray(a, w .* V(b, k), [n 1]) + accumarray(b, w .* V(a, k), [n 1]);
    end
    weight += accumarray(a, w, [n 1]) + accumarray(b, w, [n 1]);
  end
  W = V + (sum_ ./ weight - V) * lambda;
  on_no_face = weight == 0;
  W(on_no_face, :) = V(on_no_face, :);
end

function fair_gap(F, V)
  V = V + 0.02 * randn(size(V));
  V(end + 1, :) = [3 3 3];   % on no face
  m = mesh_args(F, V);
  % {iterations, lambda, eps, passes}
  runs = {
    3, 0.6, 0.1, 3
    1.5, 0.5, 0, 2
    0.2, -0.3, 1, 1
    0, 0.5, 0.1, 0
    -2, 0.5, 0.1, 0
    4, 0, 0.1, 0   % lambda 0: the input positions
  };
  for c = 1:rows(runs)
    [iterations, lambda, eps, passes] = runs{c, :};
    expected = V;
    for p = 1:passes
      expected = fair_gap_pass(F, expected, lambda, eps);
    end
    [x, y, z] = meshFairGap(m{:}, iterations, [lambda eps]);
    expect_near(sprintf('fair gap run %d', c), [x y z], expected, 1e-12);
  end
end

% One pass of the angle-weighted smoothing over the rings, written as the loops of its rule.
function W = fair_bend_pass(Ne, V, lambda)
  W = V;
  unit = @(d) d / (norm(d) + 1e-14);
  for i = 1:min(numel(Ne), rows(V))
    q = Ne{i};
    k = numel(q);
    if k == 0
      continue;
    end
    p = V(i, :);
    sum_ = [0 0 0];
    total = 1e-14;
    for j = 1:k
      prev = V(q(mod(j - 2, k) + 1), :); cur = V(q(j), :); next = V(q(mod(j, k) + 1), :);
      alpha = acos(dot(unit(prev - cur), unit(p - prev)));
      beta = acos(dot(unit(next - cur), unit(p - next)));
      sum_ += (alpha + beta) * (p - cur);
      total += alpha + beta;
    end
    W(i, :) = p - lambda * sum_ / total;
  end
end

function fair_bend(F, V)
  V = V + 0.02 * randn(size(V));
  m = mesh_args(F, V);
  Ne = meshAdjacency(m{:});
  n = rows(V);
  % Faces are not read: anything goes in their place.
  faceless = [{'not', 'read', {}}, m(4:6)];
  % {iterations, lambda, Ne, passes}
  runs = {
    2, 0.5, Ne, 2
    1.5, 0.3, Ne, 2
    0, 0.5, Ne, 0
    3, 0, Ne, 0                           % lambda 0: the input positions
    1, 0.5, Ne(1:n - 100), 1              % fewer cells: the last vertices stay
    1, 0.5, [Ne; {[0 -1 n + 5]}], 1       % a cell past the last vertex is not read
    1, 0.5, cellfun(@int32, Ne, 'UniformOutput', false), 1
  };
  for c = 1:rows(runs)
    [iterations, lambda, rings, passes] = runs{c, :};
    expected = V;
    for p = 1:passes
      expected = fair_bend_pass(rings, expected, lambda);
    end
    [x, y, z] = meshFairBend(faceless{:}, iterations, lambda, rings);
    expect_near(sprintf('fair bend run %d', c), [x y z], expected, 1e-12);
  end
  [x, y, z] = meshFairBend(faceless{:}, 1, 0.5, Ne(1:n - 100));
  expect_near('fewer cells', [x(end - 99:end) y(end - 99:end) z(end - 99:end)], V(end - 99:end, :));
end

% The most passes on the sphere run for minutes: Ctrl+C must stop them.
function interruptible(F, V)
  m = mesh_args(F, V);
  expect_interruptible('meshFairGap', 3, m{:}, 1e6, [0.5 0.1]);
  expect_interruptible('meshFairBend', 3, m{:}, 1e6, 0.5, meshAdjacency(m{:}));
end
