function test_flat_map()
  % segmentPairMeet, flatLinkTangle and planeBilinear: refusals (of numbers outside the tables
  % too), the crossing rules at shared nodes, touching ends and parallel edges, the tangle test
  % against the same loops written here, and bilinear values against interp2.
  rand('seed', 87);
  segment_pair_meet();
  flat_link_tangle();
  plane_bilinear();
  printf('test_flat_map: all passed\n');
end

% A node table (8 x n) with flat positions xy (2 x n) and, optionally, edge counts and offsets.
function nodes = node_table(xy, counts, offsets)
  n = columns(xy);
  nodes = zeros(8, n);
  nodes([1 2], :) = xy;
  nodes(3, :) = 99;   % rows that are not read
  if nargin > 1
    nodes(4, :) = counts;
    nodes(5, :) = offsets;
  end
end

function segment_pair_meet()
  usage = 'Incorrect number of input arguments: crossFlag = segmentPairMeet(edge1,edge2,nodes)';
  nodes = node_table([0 2 0 2 1 3 1 4 4 0 5; 0 2 2 0 1 3 1 0 3 0 1]);
  cases = {
    usage, {}
    usage, {[1 2], [3 4]}
    usage, {[1 2], [3 4], nodes, 1}
    'edge1 and edge2 must hold two node numbers each.', {1, [3 4], nodes}
    'edge1 and edge2 must hold two node numbers each.', {[1 2], [], nodes}
    'edge1 and edge2 must hold two node numbers each.', {[1 2], 'ab', nodes}
    'nodes must be a real double matrix with 8 rows.', {[1 2], [3 4], nodes(1:7, :)}
    'nodes must be a real double matrix with 8 rows.', {[1 2], [3 4], single(nodes)}
    'Node 12 is not in the node table.', {[1 2], [3 12], nodes}
    'Node 0 is not in the node table.', {[0 2], [3 4], nodes}
    'Node -1 is not in the node table.', {[1 2], [-1.5 4], nodes}
    'Node NaN is not in the node table.', {[1 NaN], [3 4], nodes}
  };
  for c = 1:rows(cases)
    expect_error('segmentPairMeet', cases{c, 1}, cases{c, 2}{:});
  end
  % Nodes: 1 (0,0) 2 (2,2) 3 (0,2) 4 (2,0) 5 (1,1) 6 (3,3) 7 (1,1) 8 (4,0) 9 (4,3) 10 (0,0)
  % 11 (5,1). {edge1, edge2, crossFlag}
  geometry = {
    [1 2], [3 4], 1    % an X
    [1 2], [1 4], 0    % a shared node
    [1 2], [4 1], 0
    [2 1], [3 2], 0
    [1 5], [7 4], 0    % end to end at (1, 1), other node numbers: s = 1, t = 0
    [1 5], [3 4], 0    % one end on the other edge
    [1 6], [5 2], 0    % collinear and overlapping: parallel
    [8 9], [4 9], 0    % a shared node on a vertical edge
    [8 9], [11 4], 1   % a vertical edge crossed
    [4 2], [8 9], 0    % two vertical edges of the same direction
    [1 10], [3 4], 0   % an edge of zero length
    [3 4], [6 9], 0    % apart
    [1.9 2.2], [3.5 4], 1   % numbers truncated
  };
  for c = 1:rows(geometry)
    flag = segmentPairMeet(geometry{c, 1}, geometry{c, 2}, nodes);
    expect_near(sprintf('segmentPairMeet %s %s', mat2str(geometry{c, 1}), mat2str(geometry{c, 2})), ...
                flag, geometry{c, 3});
  end
end

% The tangle test written with the same loops, over node lists of the tables.
function flag = tangle_reference(cur, nodes, edges)
  flag = 0;
  if cur < 1
    return;
  end
  nbr = @(n) edges(1, nodes(5, n) - 1 + (1:nodes(4, n)));
  for m = nbr(fix(cur))
    for a = nbr(m)
      for b = nbr(a)
        for d = nbr(m)
          if segmentPairMeet([m d], [a b], nodes)
            flag = 1;
            return;
          end
        end
      end
    end
  end
end

function flat_link_tangle()
  % A 3 x 3 grid of nodes with its 12 grid edges both ways: no crossing anywhere.
  [gx, gy] = ndgrid(0:2, 0:2);
  n = 9;
  A = zeros(n);
  for k = 1:n
    for j = 1:n
      A(k, j) = abs(gx(k) - gx(j)) + abs(gy(k) - gy(j)) == 1;
    end
  end
  [far, owner] = find(A);
  counts = sum(A, 1);
  offsets = cumsum([1 counts(1:end - 1)]);
  nodes = node_table([gx(:)'; gy(:)'], counts, offsets);
  edges = [far'; zeros(1, numel(far))];

  in_usage = 'Incorrect number of input arguments: crossFlag = flatLinkTangle(curNode,nodes,edges)';
  out_usage = 'Incorrect number of output arguments: crossFlag = flatLinkTangle(curNode,nodes,edges)';
  bad_offset = nodes;
  bad_offset(5, 2) = numel(far);   % node 2's three edges run past the table
  bad_count = nodes;
  bad_count(4, 5) = NaN;
  bad_end = edges;
  bad_end(1, offsets(2)) = 10;   % node 2's first edge leads nowhere
  cases = {
    in_usage, 1, {5, nodes}
    in_usage, 1, {5, nodes, edges, 1}
    out_usage, 2, {5, nodes, edges}
    'curNode must be a number.', 1, {[], nodes, edges}
    'curNode must be a number.', 1, {NaN, nodes, edges}
    'nodes must be a real double matrix with 8 rows.', 1, {5, nodes', edges}
    'edges must be a real double matrix with 2 rows.', 1, {5, nodes, edges'}
    'Node 10 is not in the node table.', 1, {10, nodes, edges}
    'The edges of node 2 lie outside the edge table.', 1, {1, bad_offset, edges}
    'The edges of node 5 lie outside the edge table.', 1, {2, bad_count, edges}
    'Node 10 is not in the node table.', 1, {1, nodes, bad_end}
  };
  for c = 1:rows(cases)
    expect_error_outputs('flatLinkTangle', cases{c, 2}, cases{c, 1}, cases{c, 3}{:});
  end
  % curNode below 1: 0, and the tables are not read.
  for cur = [0 -3 0.5]
    expect_near(sprintf('curNode %g', cur), flatLinkTangle(cur, 'not', {'read'}), 0);
  end
  for cur = 1:n
    expect_near(sprintf('grid node %d', cur), flatLinkTangle(cur, nodes, edges), 0);
  end
  % Node 5, the centre, moved past node 9: its edges to 6 and 8 cross the grid edges at 9, so
  % the neighbours of 5 and of 6 and 8 see a tangle, the far corner 1 does not.
  moved = nodes;
  moved(1:2, 5) = [2.5; 2.5];
  expect_near('folded', arrayfun(@(c) flatLinkTangle(c, moved, edges), 1:n), ...
              arrayfun(@(c) tangle_reference(c, moved, edges), 1:n));
  if !flatLinkTangle(5, moved, edges) || flatLinkTangle(1, moved, edges)
    error('folded grid: expected a tangle around node 5 and none around node 1');
  end
  % Random flat positions of random graphs against the reference loops.
  for trial = 1:20
    n = 12;
    A = rand(n) < 0.15;   % sparse enough that many nodes see no tangle
    A = A & !eye(n);
    [far, owner] = find(A);
    counts = sum(A, 1);
    offsets = cumsum([1 counts(1:end - 1)]);
    nodes = node_table(rand(2, n), counts, offsets);
    edges = [far'; rand(1, numel(far))];
    got = arrayfun(@(c) flatLinkTangle(c, nodes, edges), 1:n);
    expect_near(sprintf('random graph %d', trial), got, ...
                arrayfun(@(c) tangle_reference(c, nodes, edges), 1:n));
  end
end

function plane_bilinear()
  T = magic(4)(:, 1:3) + 0.25;   % 4 x 3
  cases = {
    'Three inputs required: out = planeBilinear(T, I, J)', {T, T}
    'Three inputs required: out = planeBilinear(T, I, J)', {}
    'T must be a real double matrix.', {single(T), T, T}
    'T must be a real double matrix.', {T + 1i, T, T}
    'I and J must be real double arrays with at least as many elements as T.', {T, ones(3), T}
    'I and J must be real double arrays with at least as many elements as T.', {T, T, int8(T)}
  };
  for c = 1:rows(cases)
    expect_error('planeBilinear', cases{c, 1}, cases{c, 2}{:});
  end
  % Positions for the 12 elements in storage order: the last row and column are inside; out of
  % range (or NaN) takes the first element's value at that moment, 0 while it is itself outside.
  I = [0.5 4 1 2.5 1 3 4.01 NaN 1 1 2 4];
  J = [1 3 1 1.5 3.5 1 1 1 0.99 3 2 3];
  out = planeBilinear(T, reshape(I, 4, 3), reshape(J, 4, 3));
  expected = [0, T(4, 3), T(1, 1), (T(2, 1) + T(3, 1) + T(2, 2) + T(3, 2)) / 4, 0, T(3, 1), ...
              0, 0, 0, T(1, 3), T(2, 2), T(4, 3)];
  expect_near('positions', out, reshape(expected, 4, 3));
  % A first element inside is copied to the later positions outside.
  expect_near('first element inside', planeBilinear(T, [2 9 -1 2; 5 2 2 2; 2 2 2 0], 1.5 * ones(3, 4)), ...
              reshape(repmat((T(2, 1) + T(2, 2)) / 2, 1, 12), 4, 3));
  % Against interp2 at random positions inside, with longer position arrays.
  T = randn(30, 20);
  I = 1 + 29 * rand(30, 21);
  J = 1 + 19 * rand(30, 21);
  expect_near('against interp2', planeBilinear(T, I, J), interp2(T, J(:, 1:20), I(:, 1:20)), 1e-12);
  expect_near('empty map', planeBilinear(zeros(0, 3), [], []), zeros(0, 3));
end
