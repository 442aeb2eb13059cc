/*
 * Lays out a report template against datasets, producing pages of positioned objects. PageTree
 * links each template page's bands, in vertical order, into data-band nodes with their headers,
 * footers and group bands. Layouter walks those nodes row by row: it moves dataset cursors,
 * renders bands into objects and breaks pages when a band would pass the bottom margin. It also
 * serves as the expressions' EvalContext, answering field, system-name and aggregate lookups.
 * Aggregates run over cursor snapshots recorded as each data row prints.
 */
#include "report/layout.h"

#include <QHash>
#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "db/cursor/query.h"
#include "report/expression.h"
#include "report/text_metrics.h"
#include "report/value_text.h"
#include "rtl/ansi_string.h"
#include "rtl/date_time.h"

namespace vesk::report {

namespace {

// One group band pair inside a data band. A change in the value of condition, parsed from the
// group header, opens a new group.
struct GroupNode {
  const Band* header = nullptr;
  const Band* footer = nullptr;
  ExprPtr condition;
};

// A data band with the bands that page order attaches to it. id indexes printedByNode_, and
// details are the data bands one level deeper that follow it.
struct DataNode {
  const Band* band = nullptr;
  int level = 1;
  int id = 0;
  const Band* header = nullptr;
  const Band* footer = nullptr;
  std::vector<GroupNode> groups;  // outermost first
  std::vector<DataNode*> details;
  ExprPtr filter;
};

// Nesting depth: master 1, detail 2, subdetail 3. Every other kind gives 0.
int LevelOf(BandKind k) {
  return k == BandKind::MasterData ? 1 : k == BandKind::DetailData ? 2 : k == BandKind::SubdetailData ? 3 : 0;
}

// Which header, footer and group bands belong to which data band: the format
// links them by their order on the page.
struct PageTree {
  const Band* title = nullptr;
  const Band* summary = nullptr;
  const Band* pageHeader = nullptr;
  const Band* pageFooter = nullptr;
  const Band* columnHeader = nullptr;
  const Band* columnFooter = nullptr;
  const Band* overlay = nullptr;
  std::vector<std::unique_ptr<DataNode>> nodes;
  std::vector<DataNode*> roots;
  QHash<QString, const Band*> byName;

  // Bands are taken by ascending top, and stable_sort keeps template order for equal tops. Headers
  // and group headers wait in pending until the next data band claims them. Footers go to the most
  // recent data band or group that has none yet.
  PageTree(const ReportPage& page, int& nextId) {
    std::vector<const Band*> sorted;
    for (const auto& b : page.bands) {
      sorted.push_back(&b);
      byName.insert(b.name, &b);
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const Band* a, const Band* b) { return a->top < b->top; });
    std::vector<const Band*> pending;
    std::vector<DataNode*> recent;
    for (const Band* b : sorted) {
      switch (b->kind) {
        // Only the first band of each page-level kind is used; later ones are ignored.
        case BandKind::ReportTitle: if (!title) title = b; break;
        case BandKind::ReportSummary: if (!summary) summary = b; break;
        case BandKind::PageHeader: if (!pageHeader) pageHeader = b; break;
        case BandKind::PageFooter: if (!pageFooter) pageFooter = b; break;
        case BandKind::ColumnHeader: if (!columnHeader) columnHeader = b; break;
        case BandKind::ColumnFooter: if (!columnFooter) columnFooter = b; break;
        case BandKind::Overlay: if (!overlay) overlay = b; break;
        case BandKind::Child: break;
        case BandKind::Header:
        case BandKind::GroupHeader: pending.push_back(b); break;
        case BandKind::MasterData:
        case BandKind::DetailData:
        case BandKind::SubdetailData: {
          auto node = std::make_unique<DataNode>();
          node->band = b;
          node->level = LevelOf(b->kind);
          // nextId is shared across template pages, so ids stay unique over the whole report.
          node->id = nextId++;
          for (const Band* p : pending) {
            if (p->kind == BandKind::Header) {
              node->header = p;
            } else {
              GroupNode g;
              g.header = p;
              g.condition = ParseBandExpression(*p, p->condition);
              node->groups.push_back(std::move(g));
            }
          }
          pending.clear();
          if (!b->filter.isEmpty()) node->filter = ParseBandExpression(*b, b->filter);
          // The parent is the most recent data band one level up, so a detail after master M nests
          // under M. With no such band, the node becomes a root.
          DataNode* parent = nullptr;
          for (auto it = recent.rbegin(); it != recent.rend(); ++it)
            if ((*it)->level == node->level - 1) {
              parent = *it;
              break;
            }
          if (parent) parent->details.push_back(node.get());
          else roots.push_back(node.get());
          recent.push_back(node.get());
          nodes.push_back(std::move(node));
          break;
        }
        case BandKind::Footer:
          // A footer attaches to the latest data band still without one. Two footers after a
          // master and its detail therefore go to the detail first, then to the master.
          for (auto it = recent.rbegin(); it != recent.rend(); ++it)
            if (!(*it)->footer) {
              (*it)->footer = b;
              break;
            }
          break;
        case BandKind::GroupFooter: {
          bool placed = false;
          // A group footer closes the innermost group without a footer, searched from the latest
          // data band back; placed stops the outer loop once one is found.
          for (auto it = recent.rbegin(); it != recent.rend() && !placed; ++it)
            for (auto g = (*it)->groups.rbegin(); g != (*it)->groups.rend(); ++g)
              if (!g->footer) {
                g->footer = b;
                placed = true;
                break;
              }
          break;
        }
      }
    }
  }

  // Prefixes the band name to a parse error, so the message names the band.
  static ExprPtr ParseBandExpression(const Band& band, const QString& text) {
    try {
      return ParseExpression(text.toStdString());
    } catch (const ExpressionError& e) {
      throw ExpressionError(band.name.toStdString() + ": " + e.what());
    }
  }
};

// Where every dataset stands: one entry per printed data row.
using Snapshot = std::vector<int>;

class Layouter final : public EvalContext {
 public:
  // Opens inactive queries and saves each cursor's record number. Entries without a query are
  // skipped, so snapshot entries line up with datasets_.
  Layouter(const ReportTemplate& report, const std::vector<DataSet>& data, const ReportLog& log, int totalPages)
      : report_(report), log_(log), totalPages_(totalPages), now_(rtl::Now()) {
    for (const auto& d : data) {
      if (!d.query) continue;
      if (!d.query->Active()) d.query->Open();
      datasets_.push_back({d.name, d.query, d.query->RecNo()});
    }
  }

  // A position is restored only while it still lies inside the dataset.
  ~Layouter() override {
    for (auto& d : datasets_)  // the caller's cursors go back where they were
      if (d.savedRecNo > 0 && d.savedRecNo <= d.query->RecordCount()) d.query->SetRecNo(d.savedRecNo);
  }

  // Each template page gets a fresh tree and page. printedByNode_ grows to cover the new ids, and
  // rows recorded under earlier ids are kept.
  PreparedReport Run() {
    for (const auto& page : report_.pages) {
      tree_ = std::make_unique<PageTree>(page, nextId_);
      printedByNode_.resize(static_cast<std::size_t>(nextId_));
      page_ = &page;
      StartPage(true);
      for (DataNode* root : tree_->roots) RunData(*root);
      PrintBand(tree_->summary);
      EndPage(true);
    }
    // A template with no pages still yields one A4-sized empty page.
    if (out_.pages.empty()) out_.pages.push_back({210 * kPxPerMm, 297 * kPxPerMm, {}});
    return std::move(out_);
  }

  // ---- EvalContext ----

  Variant Field(const std::string& dataSet, const std::string& field) override {
    auto* d = FindDataSet(dataSet);
    if (!d) throw ExpressionError("unknown dataset " + dataSet);
    // An empty dataset yields a null value rather than an error.
    if (d->query->RecordCount() == 0) return {};
    TField* f = d->query->FindField(field);
    if (!f) throw ExpressionError("dataset " + dataSet + " has no field " + field);
    return f->AsVariant();
  }

  Variant System(const std::string& name) override {
    const std::string n = rtl::UpperCase(name);
    // Names match case-insensitively, with or without the trailing '#'.
    if (n == "PAGE#" || n == "PAGE") return Variant(pageNo_);
    if (n == "TOTALPAGES#" || n == "TOTALPAGES") return Variant(totalPages_);
    if (n == "LINE#" || n == "LINE") return Variant(line_);
    // TDateTime keeps days in the integer part and time in the fraction, so floor splits them.
    // now_ is set once at construction, so every page of a pass shows the same moment.
    if (n == "DATE") return Variant(TDateTime(std::floor(now_.Value())));
    if (n == "TIME") return Variant(TDateTime(now_.Value() - std::floor(now_.Value())));
    if (n == "NOW") return Variant(now_);
    throw ExpressionError("unknown name " + name);
  }

  Variant Aggregate(const AggregateCall& call) override {
    // Without a band name: the data band whose footer prints, else the first one.
    const DataNode* node = !call.band.empty()        ? FindNode(call.band)
                           : defaultAggregateNode_   ? defaultAggregateNode_
                           : tree_->roots.empty()    ? nullptr
                                                     : tree_->roots.front();
    if (!node) {
      if (call.band.empty()) throw ExpressionError(call.function + ": no data band to run over");
      throw ExpressionError(call.function + ": unknown band " + call.band);
    }
    // rows holds the snapshot indices of the node's printed rows. start is how many existed when
    // the scope opened, so a group footer counts only rows since its header: 10 rows before and 4
    // since gives start 10, count 4.
    const auto& rows = printedByNode_[static_cast<std::size_t>(node->id)];
    std::size_t start = 0;
    if (scope_ && static_cast<std::size_t>(node->id) < scope_->size()) start = (*scope_)[static_cast<std::size_t>(node->id)];
    const std::size_t count = rows.size() - std::min(start, rows.size());
    if (call.function == "COUNT") return Variant(static_cast<std::int64_t>(count));
    // The running total takes in only the rows printed since it was last
    // asked, in the same order as a sum from the scope's start.
    Running& total = RunningFor(call, node->id, start);
    // Evaluating earlier rows moves the cursors, so the current positions are saved and put back
    // afterwards.
    if (total.next < rows.size()) {
      const Snapshot current = Positions();
      for (; total.next < rows.size(); ++total.next) {
        const Variant& v = RowValue(call, rows[total.next]);
        total.sum += v.AsFloat();
        // best keeps the minimum for MIN and the maximum for every other function.
        if (total.best.IsNull() || (call.function == "MIN" ? Less(v, total.best) : Less(total.best, v))) total.best = v;
      }
      Restore(current);
    }
    if (call.function == "SUM") return Number(total.sum);
    if (call.function == "AVG") return count == 0 ? Variant(0) : Variant(total.sum / static_cast<double>(count));
    // MIN, MAX and any other name return best, or 0 when no row was taken in.
    return total.best.IsNull() ? Variant(0) : total.best;
  }

 private:
  // A named dataset with the record number it had before layout began.
  struct Source {
    std::string name;
    TADOQuery* query;
    int savedRecNo;
  };

  // An aggregate's running total over one band's printed rows from one
  // scope's start: `next` is the first row not yet taken in.
  struct Running {
    const AggregateCall* call;
    int node;
    std::size_t start, next;
    double sum;
    Variant best;
    std::uint64_t lastUse;
  };
  // Scopes open at once (groups, page, report) stay well under this.
  static constexpr std::size_t kRunningKept = 64;

  // Finds the total for this call, band and start, or makes one. Once kRunningKept totals exist,
  // the least recently used is overwritten. A total whose next passed the printed count, because
  // rows were taken back, restarts from start.
  Running& RunningFor(const AggregateCall& call, int node, std::size_t start) {
    const std::size_t printed = printedByNode_[static_cast<std::size_t>(node)].size();
    Running* oldest = nullptr;
    for (Running& r : running_) {
      if (r.call == &call && r.node == node && r.start == start) {
        if (r.next > printed) r = {&call, node, start, start, 0.0, {}, 0};  // rows were taken back
        r.lastUse = ++runningClock_;
        return r;
      }
      if (!oldest || r.lastUse < oldest->lastUse) oldest = &r;
    }
    const Running fresh{&call, node, start, start, 0.0, {}, ++runningClock_};
    if (running_.size() < kRunningKept) return running_.emplace_back(fresh);
    return *oldest = fresh;
  }

  // The aggregate's argument on printed row `snapshot`, evaluated once with
  // the datasets where they stood when the row printed.
  const Variant& RowValue(const AggregateCall& call, std::size_t snapshot) {
    // Values are indexed by snapshot number. On a miss the vector grows to the full snapshot count
    // at once.
    auto& values = rowValues_[&call];
    if (values.size() <= snapshot) values.resize(snapshots_.size());
    auto& value = values[snapshot];
    if (!value) {
      Restore(snapshots_[snapshot]);
      value = Evaluate(*call.argument, *this);
    }
    return *value;
  }

  // If either side is text they compare as strings; otherwise they compare as numbers.
  static bool Less(const Variant& a, const Variant& b) {
    if (a.kind() == Variant::Kind::Text || b.kind() == Variant::Kind::Text) return a.AsString() < b.AsString();
    return a.AsFloat() < b.AsFloat();
  }
  static Variant Number(double d) {
    // Whole sums below 9e15 become integers, which a double still holds exactly, so 12.0 returns
    // 12.
    if (d == std::trunc(d) && std::fabs(d) < 9e15) return Variant(static_cast<std::int64_t>(d));
    return Variant(d);
  }

  Source* FindDataSet(const std::string& name) {
    for (auto& d : datasets_)
      if (rtl::SameText(d.name, name)) return &d;
    return nullptr;
  }

  const DataNode* FindNode(const std::string& band) const {
    for (const auto& n : tree_->nodes)
      if (rtl::SameText(n->band->name.toStdString(), band)) return n.get();
    return nullptr;
  }

  // One record number per dataset, in datasets_ order.
  Snapshot Positions() const {
    Snapshot s;
    for (const auto& d : datasets_) s.push_back(d.query->RecNo());
    return s;
  }
  // Entries of 0 or less are skipped, and cursors already in place are not moved.
  void Restore(const Snapshot& s) {
    for (std::size_t i = 0; i < s.size(); ++i)
      if (s[i] > 0 && s[i] != datasets_[i].query->RecNo()) datasets_[i].query->SetRecNo(s[i]);
  }
  // Printed row counts per node id; these counts mark where a scope starts.
  std::vector<std::size_t> Sizes() const {
    std::vector<std::size_t> s;
    for (const auto& rows : printedByNode_) s.push_back(rows.size());
    return s;
  }

  // ---- data bands ----

  std::vector<int> RowsOf(const DataNode& node) {
    std::vector<int> rows;
    const Band& band = *node.band;
    Source* source = band.dataSetName.isEmpty() ? nullptr : FindDataSet(band.dataSetName.toStdString());
    if (!band.dataSetName.isEmpty() && !source) {
      Note("band " + band.name.toStdString() + " prints nothing: no dataset named " + band.dataSetName.toStdString());
      return rows;
    }
    const int count = source ? source->query->RecordCount() : band.rowCount;
    for (int r = 1; r <= count; ++r) {
      // rowsVisited_ counts across every band of the pass, so details repeated under many masters
      // reach the limit too.
      if (++rowsVisited_ > kMaxLaidOutRows)
        throw ExpressionError("the report goes through more than " + std::to_string(kMaxLaidOutRows) +
                              " data rows (band " + band.name.toStdString() + ")");
      if (source) source->query->SetRecNo(r);
      if (node.filter && !EvaluateIn(band, *node.filter).AsBoolean()) continue;
      rows.push_back(r);
    }
    return rows;
  }

  void Position(const DataNode& node, int row) {
    if (Source* s = FindDataSet(node.band->dataSetName.toStdString())) s->query->SetRecNo(row);
  }

  Variant EvaluateIn(const Band& band, const Expr& e) {
    try {
      return Evaluate(e, *this);
    } catch (const std::exception& ex) {
      throw ExpressionError(band.name.toStdString() + ": " + ex.what());
    }
  }

  // Prints a header or footer with aggregates limited to scope and defaulting to node. Both
  // settings are restored afterwards for the enclosing print.
  void PrintScoped(const Band* band, const DataNode& node, const std::vector<std::size_t>& scope) {
    const auto* savedScope = scope_;
    const auto* savedNode = defaultAggregateNode_;
    scope_ = &scope;
    defaultAggregateNode_ = &node;
    PrintBand(band);
    scope_ = savedScope;
    defaultAggregateNode_ = savedNode;
  }

  // Prints a data band's header, then its rows with their groups and details, then its footer. A
  // group opens when its condition value changes, and closing prints footers innermost first. A
  // KeepTogether group that began below a page's top and spilled over is rolled back to its
  // Checkpoint and printed again from a new page, once per start.
  void RunData(const DataNode& node) {
    const std::vector<int> rows = RowsOf(node);
    if (rows.empty()) return;
    // The sizes are taken before the header prints, so header and footer aggregates cover only
    // this run's rows.
    const auto scope = Sizes();
    const int savedLine = line_;
    PrintScoped(node.header, node, scope);
    if (node.header && node.header->reprintOnNewPage) reprint_.push_back(node.header);
    const std::size_t groups = node.groups.size();
    std::vector<Variant> values(groups);
    std::vector<std::vector<std::size_t>> groupScopes(groups);
    // KeepTogether groups: where each began, to start it again on a new page
    // once when it ran over the page it began on.
    std::vector<Checkpoint> marks(groups);
    std::vector<std::size_t> startRow(groups);
    std::vector<bool> retried(groups);
    std::size_t forced = groups;  // reopen from this group after starting again
    // The line number restarts at 1 after each group header, and line_ carries it while the row
    // prints.
    int line = 0;
    // The outermost group from `from` that must start again; `groups` when none.
    auto overflowing = [&](std::size_t from) {
      for (std::size_t g = from; g < groups; ++g)
        if (node.groups[g].header->keepTogether && !retried[g] && Crossed(marks[g])) return g;
      return groups;
    };
    std::size_t k = 0;
    for (;;) {
      while (k < rows.size()) {
        Position(node, rows[k]);
        // After StartAgain, forced makes group g and every group inside it reopen without
        // comparing values.
        std::size_t changed = std::min(forced, groups);
        forced = groups;
        for (std::size_t g = 0; g < groups && changed == groups; ++g) {
          const Variant v = EvaluateIn(*node.groups[g].header, *node.groups[g].condition);
          // Values count as equal by Variant equality or, failing that, by their text. The first
          // row opens every group.
          if (k == 0 || (!(v == values[g]) && v.AsString() != values[g].AsString())) changed = g;
        }
        // A group retried at its own start row is not closed again; it reopens in the loop below.
        if (k > 0 && changed < groups && !(k == startRow[changed] && retried[changed])) {
          // Footers print with the cursor on the group's last row, so fields in them show that
          // row.
          Position(node, rows[k - 1]);
          CloseGroups(node, changed, groupScopes);
          Position(node, rows[k]);
          if (const std::size_t g = overflowing(changed); g < groups) {
            StartAgain(marks[g], g, k, startRow, retried, forced);
            continue;
          }
        }
        for (std::size_t g = changed; g < groups; ++g) {
          // A retried group keeps its mark and retried flag at its restart row, so it cannot start
          // again a second time.
          if (!retried[g] || startRow[g] != k) {
            marks[g] = Mark();
            startRow[g] = k;
            retried[g] = false;
          }
          values[g] = EvaluateIn(*node.groups[g].header, *node.groups[g].condition);
          groupScopes[g] = Sizes();
          PrintScoped(node.groups[g].header, node, groupScopes[g]);
          if (node.groups[g].header->reprintOnNewPage) reprint_.push_back(node.groups[g].header);
          line = 0;
        }
        line_ = ++line;
        auto& printed = printedByNode_[static_cast<std::size_t>(node.id)];
        // The row is recorded before its band prints so totals on the band include it; its
        // snapshot index joins the node's list.
        printed.push_back(snapshots_.size());
        snapshots_.push_back(Positions());
        pending_ = {node.band, &printed};
        PrintBand(node.band);
        pending_ = {};
        for (const DataNode* detail : node.details) {
          RunData(*detail);
          // Details move the cursors, so the master's row is restored after each one.
          Position(node, rows[k]);
        }
        line_ = line;
        ++k;
      }
      // After the last row every group closes, and a spilled KeepTogether group can still send k
      // back.
      Position(node, rows.back());
      CloseGroups(node, 0, groupScopes);
      if (const std::size_t g = overflowing(0); g < groups) {
        StartAgain(marks[g], g, k, startRow, retried, forced);
        continue;
      }
      break;
    }
    PrintScoped(node.footer, node, scope);
    if (node.header && node.header->reprintOnNewPage) Unreprint(node.header);
    line_ = savedLine;
  }

  // Everything a page break can be taken back to.
  struct Checkpoint {
    // Counts that output, snapshots and printed rows are cut back to, plus the page cursor, scope
    // and reprint list as they stood.
    std::size_t pages = 0, objects = 0, snapshots = 0;
    double y = 0, fresh = 0, bottom = 0;
    int pageNo = 0;
    bool firstPage = false, atTop = true;
    std::vector<std::size_t> printed, pageScope;
    std::vector<const Band*> reprint;
  };

  Checkpoint Mark() const {
    return {out_.pages.size(), out_.pages.back().objects.size(), snapshots_.size(), y_, freshY_, bottom_, pageNo_,
            firstPage_, PageIsFresh(), Sizes(), pageScope_, reprint_};
  }

  // A group that began below the top of a page and ran onto the next one.
  bool Crossed(const Checkpoint& mark) const { return out_.pages.size() > mark.pages && !mark.atTop; }

  // Takes the output back to `mark`, breaks the page and lets group `g` open
  // again at row startRow[g].
  void StartAgain(const Checkpoint& mark, std::size_t g, std::size_t& k, const std::vector<std::size_t>& startRow,
                  std::vector<bool>& retried, std::size_t& forced) {
    // Truncation drops pages, objects and snapshots made since the mark. Running totals are
    // cleared and cached row values are cut to the surviving snapshots, because those snapshot
    // indices will be reused.
    out_.pages.resize(mark.pages);
    out_.pages.back().objects.resize(mark.objects);
    snapshots_.resize(mark.snapshots);
    running_.clear();
    for (auto& [call, values] : rowValues_) values.resize(std::min(values.size(), mark.snapshots));
    for (std::size_t i = 0; i < printedByNode_.size(); ++i)
      printedByNode_[i].resize(i < mark.printed.size() ? mark.printed[i] : 0);
    y_ = mark.y;
    freshY_ = mark.fresh;
    bottom_ = mark.bottom;
    pageNo_ = mark.pageNo;
    firstPage_ = mark.firstPage;
    pageScope_ = mark.pageScope;
    reprint_ = mark.reprint;
    // NewPage ends the page as it stood at the mark, so the group reopens at the top of a fresh
    // page.
    NewPage();
    k = startRow[g];
    retried[g] = true;
    forced = g;
  }

  void CloseGroups(const DataNode& node, std::size_t from, const std::vector<std::vector<std::size_t>>& scopes) {
    // Closes groups from the innermost down to from, each footer scoped to its own header's start.
    for (std::size_t g = node.groups.size(); g-- > from;) {
      PrintScoped(node.groups[g].footer, node, scopes[g]);
      if (node.groups[g].header->reprintOnNewPage) Unreprint(node.groups[g].header);
    }
  }

  // Removes only the latest occurrence, matching the nesting of the pushes.
  void Unreprint(const Band* band) {
    const auto it = std::find(reprint_.rbegin(), reprint_.rend(), band);
    if (it != reprint_.rend()) reprint_.erase(std::next(it).base());
  }

  // ---- bands and pages ----

  struct Rendered {
    double height = 0;
    std::vector<PlacedObject> objects;  // y from the band's top
  };

  // Splits an object's text into literals and bracketed expressions once. Without
  // allowExpressions, the whole text is one literal.
  const std::vector<TextPiece>& Pieces(const ReportObject& o) {
    auto it = pieces_.find(&o);
    if (it == pieces_.end()) {
      std::vector<TextPiece> pieces;
      try {
        pieces = o.allowExpressions
                     ? SplitText(o.text.toStdString(), o.openBracket.toStdString(), o.closeBracket.toStdString())
                     : std::vector<TextPiece>{{o.text.toStdString(), nullptr}};
      } catch (const std::exception& e) {
        throw ExpressionError(o.name.toStdString() + ": " + e.what());
      }
      it = pieces_.emplace(&o, std::move(pieces)).first;
    }
    return it->second;
  }

  // A bound data field takes precedence over the text. Errors get the object name as a prefix
  // unless they already start with it, so nested calls do not repeat it.
  QString TextOf(const ReportObject& o) {
    try {
      if (!o.dataField.isEmpty() && !o.dataSet.isEmpty())
        return QString::fromStdString(ValueText(o, Field(o.dataSet.toStdString(), o.dataField.toStdString())));
      std::string text;
      for (const auto& piece : Pieces(o))
        text += piece.expression ? ValueText(o, Evaluate(*piece.expression, *this)) : piece.literal;
      return QString::fromStdString(text);
    } catch (const std::exception& e) {
      const std::string what = e.what();
      if (what.rfind(o.name.toStdString() + ":", 0) == 0) throw;
      throw ExpressionError(o.name.toStdString() + ": " + what);
    }
  }

  // Lays out a band's visible objects relative to its top. In a stretched band, texts grow to fit
  // their content. Objects with shiftWithStretch that lie below a grown text and overlap it
  // horizontally move down by the largest growth. The band then grows to its lowest object, and
  // MaxHeight objects extend to the band's bottom.
  Rendered Render(const Band& band) {
    Rendered r;
    r.height = band.height;
    struct Grow {
      double bottom, left, right, by;
    };
    std::vector<Grow> grown;
    for (const auto& o : band.objects) {
      if (!o.visible) continue;
      PlacedObject p;
      p.object = &o;
      p.rect = QRectF(o.left, o.top, o.width, o.height);
      switch (o.kind) {
        case ObjectKind::Memo:
        case ObjectKind::SysMemo:
          p.text = TextOf(o);
          if (o.autoWidth) p.rect.setWidth(TextWidth(o, p.text));
          if (band.stretched && o.stretch != StretchMode::DontStretch) {
            const double needed = TextHeight(o, p.text, p.rect.width());
            // ActualHeight takes the measured height even when it is smaller; the other modes only
            // grow.
            if (o.stretch == StretchMode::ActualHeight || needed > o.height) {
              const double before = p.rect.height();
              p.rect.setHeight(std::max(needed, 0.0));
              // For example, a text at top 10 with height 20 that needs 50 records a growth of 30
              // below y 30.
              if (p.rect.height() > before) grown.push_back({o.top + before, o.left, o.left + o.width, p.rect.height() - before});
            }
          }
          break;
        case ObjectKind::CheckBox:
          p.checked = o.expression.isEmpty() ? o.checked
                                             : Evaluate(*ParseCached(o, o.expression), *this).AsBoolean();
          if (!o.dataField.isEmpty() && !o.dataSet.isEmpty())
            p.checked = Field(o.dataSet.toStdString(), o.dataField.toStdString()).AsBoolean();
          break;
        case ObjectKind::Barcode:
          p.text = !o.dataField.isEmpty() && !o.dataSet.isEmpty()
                       ? QString::fromStdString(Field(o.dataSet.toStdString(), o.dataField.toStdString()).AsString())
                   : !o.expression.isEmpty()
                       ? QString::fromStdString(Evaluate(*ParseCached(o, o.expression), *this).AsString())
                       : o.text;
          break;
        default: break;
      }
      r.objects.push_back(std::move(p));
    }
    // Objects below a grown text move down with it.
    for (auto& p : r.objects) {
      if (!p.object->shiftWithStretch) continue;
      double shift = 0;
      for (const auto& g : grown)
        if (p.object->top >= g.bottom - 0.5 && p.object->left < g.right && p.object->left + p.object->width > g.left)
          shift = std::max(shift, g.by);
      p.rect.translate(0, shift);
    }
    if (band.stretched)
      for (const auto& p : r.objects) r.height = std::max(r.height, p.rect.bottom());
    for (auto& p : r.objects)
      if (band.stretched && p.object->stretch == StretchMode::MaxHeight) p.rect.setBottom(r.height);
    return r;
  }

  // Keyed by object, so every later call for the same object returns the expression parsed the
  // first time.
  ExprPtr ParseCached(const ReportObject& o, const QString& text) {
    auto it = expressions_.find(&o);
    if (it == expressions_.end()) {
      try {
        it = expressions_.emplace(&o, ParseExpression(text.toStdString())).first;
      } catch (const std::exception& e) {
        throw ExpressionError(o.name.toStdString() + ": " + e.what());
      }
    }
    return it->second;
  }

  // Shifts band-relative objects by the left margin and top into page coordinates, on the last
  // page.
  void Place(Rendered&& r, double top) {
    placedObjects_ += r.objects.size();
    if (placedObjects_ > kMaxPlacedObjects)
      throw ExpressionError("the report places more than " + std::to_string(kMaxPlacedObjects) + " objects");
    const double left = page_->leftMargin * kPxPerMm;
    for (auto& p : r.objects) {
      p.rect.translate(left, top);
      out_.pages.back().objects.push_back(std::move(p));
    }
  }

  // Only a band of kind Child, other than the band itself, counts. PrintBand's depth limit bounds
  // chains of children.
  const Band* ChildOf(const Band& band) const {
    if (band.childName.isEmpty()) return nullptr;
    const Band* child = tree_->byName.value(band.childName, nullptr);
    return child && child->kind == BandKind::Child && child != &band ? child : nullptr;
  }

  // True while only the page-opening bands are on the page; freshY_ is where they ended.
  bool PageIsFresh() const { return y_ <= freshY_ + 0.01; }

  void PrintBand(const Band* band, int depth = 0) {
    if (!band || !band->visible || depth > 50) return;
    // startNewPage is ignored on a fresh page, so a band already at a page's top does not leave an
    // empty page behind.
    if (band->startNewPage && !PageIsFresh()) BreakPageBefore(band);
    Rendered r = Render(*band);
    double needed = r.height;
    const Band* child = ChildOf(*band);
    // With keepChild, the child's height counts too, so parent and child move to the next page
    // together.
    if (child && band->keepChild && child->visible) needed += Render(*child).height;
    // On a fresh page an oversized band prints anyway, rather than breaking pages without end.
    if (y_ + needed > bottom_ + 0.01 && !PageIsFresh()) {
      BreakPageBefore(band);
      r = Render(*band);  // page numbers changed
    }
    Place(std::move(r), y_);
    y_ += std::max(0.0, r.height);
    PrintBand(child, depth + 1);
  }

  void PlaceFixed(const Band* band, double top) {
    if (!band || !band->visible) return;
    Rendered r = Render(*band);
    Place(std::move(r), top);
  }

  // bottom_ reserves room for the page and column footers that EndPage places. freshY_ is huge
  // while the opening bands print, so they never break the page.
  void StartPage(bool firstOfTemplate) {
    out_.pages.push_back({page_->WidthPx(), page_->HeightPx(), {}});
    ++pageNo_;
    firstPage_ = firstOfTemplate;
    pageScope_ = Sizes();
    y_ = page_->topMargin * kPxPerMm;
    bottom_ = page_->HeightPx() - page_->bottomMargin * kPxPerMm;
    if (tree_->pageFooter && tree_->pageFooter->visible && (!firstOfTemplate || tree_->pageFooter->printOnFirstPage))
      bottom_ -= tree_->pageFooter->height;
    if (tree_->columnFooter && tree_->columnFooter->visible) bottom_ -= tree_->columnFooter->height;
    freshY_ = 1e18;  // the bands that open a page never move to the next one
    if (firstOfTemplate && page_->titleBeforeHeader) PrintBand(tree_->title);
    if (tree_->pageHeader && (!firstOfTemplate || tree_->pageHeader->printOnFirstPage)) PrintBand(tree_->pageHeader);
    if (firstOfTemplate && !page_->titleBeforeHeader) PrintBand(tree_->title);
    PrintBand(tree_->columnHeader);
    const auto reprint = reprint_;
    for (const Band* b : reprint) PrintBand(b);
    freshY_ = y_;
  }

  void EndPage(bool last) {
    if (tree_->columnFooter) PlaceFixed(tree_->columnFooter, y_);
    const Band* footer = tree_->pageFooter;
    // The page footer uses the page's scope, so its totals cover the rows printed on this page.
    if (footer && (!firstPage_ || footer->printOnFirstPage) && (!last || footer->printOnLastPage)) {
      const auto* saved = scope_;
      scope_ = &pageScope_;
      // Placed against the bottom margin, not at y_.
      PlaceFixed(footer, page_->HeightPx() - page_->bottomMargin * kPxPerMm - footer->height);
      scope_ = saved;
    }
    if (tree_->overlay) PlaceFixed(tree_->overlay, page_->topMargin * kPxPerMm + tree_->overlay->top);
  }

  // A data row is recorded before its band renders (the band may show a
  // total that includes it). When the band moves to the next page, the row is
  // taken back while the page it left ends, so that it counts in the totals of
  // the page it prints on, not in the footer of the one before.
  void BreakPageBefore(const Band* band) {
    // Only the data band whose row was just recorded gives that row back; any other band simply
    // breaks.
    if (pending_.band != band || pending_.rows->empty()) {
      NewPage();
      return;
    }
    const std::size_t row = pending_.rows->back();
    pending_.rows->pop_back();
    NewPage();
    pending_.rows->push_back(row);
  }

  void NewPage() {
    // Stops a layout that keeps adding pages.
    if (out_.pages.size() > 100000) throw ExpressionError("the report grows beyond 100000 pages");
    EndPage(false);
    StartPage(false);
  }

  // Each distinct message is logged only once per pass.
  void Note(const std::string& line) {
    if (notes_.insert(line).second && log_) log_("Информация: report: " + line);
  }

  const ReportTemplate& report_;
  const ReportLog& log_;
  std::vector<Source> datasets_;
  int totalPages_;
  TDateTime now_;
  std::unique_ptr<PageTree> tree_;
  int nextId_ = 0;
  const ReportPage* page_ = nullptr;
  PreparedReport out_;
  int pageNo_ = 0;
  int line_ = 0;
  bool firstPage_ = true;
  double y_ = 0, bottom_ = 0, freshY_ = 0;
  // Cursor positions for each printed data row, in print order.
  std::vector<Snapshot> snapshots_;
  // For each data node id, the snapshot indices of its printed rows.
  std::vector<std::vector<std::size_t>> printedByNode_;
  std::vector<std::size_t> pageScope_;
  // Start counts for aggregates; null means counting from the report's start.
  const std::vector<std::size_t>* scope_ = nullptr;
  const DataNode* defaultAggregateNode_ = nullptr;
  std::vector<const Band*> reprint_;
  // The data band being printed and the printed rows its current row was just
  // added to.
  struct PendingRow {
    const Band* band = nullptr;
    std::vector<std::size_t>* rows = nullptr;
  } pending_;
  std::map<const ReportObject*, std::vector<TextPiece>> pieces_;
  std::map<const ReportObject*, ExprPtr> expressions_;
  std::set<std::string> notes_;
  std::vector<Running> running_;
  std::uint64_t runningClock_ = 0;
  // Evaluated aggregate arguments per call, indexed by snapshot.
  std::map<const AggregateCall*, std::vector<std::optional<Variant>>> rowValues_;
  std::size_t rowsVisited_ = 0, placedObjects_ = 0;
};

}  // namespace

// The first pass runs with a total page count of 0. Only when the template uses the total is the
// layout redone with the first pass's page count. Each pass builds its own Layouter, so cursors
// are restored in between.
PreparedReport LayOut(const ReportTemplate& report, const std::vector<DataSet>& data, const ReportLog& log) {
  PreparedReport first = Layouter(report, data, log, 0).Run();
  if (!report.usesTotalPages) return first;
  // Second pass: now the number of pages is known.
  return Layouter(report, data, log, static_cast<int>(first.pages.size())).Run();
}

}  // namespace vesk::report
